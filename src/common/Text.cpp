#include "Text.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace yanlan {

QString trimText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QByteArray trimBytes(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes.at(begin)) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes.at(end - 1)) <= 32)
        --end;
    return bytes.mid(begin, end - begin);
}

QString withoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

QString readableName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u <= 32 || c.category() == QChar::Other_Control || c.isSpace())
            continue;
        if (u >= 0xFF01 && u <= 0xFF5E) // full-width forms of '!' .. '~'
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        else
            out += c;
    }
    return out;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

QByteArray asciiUpper(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

QString sqlLiteral(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    return encoder.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return decoder.decode(bytes);
}

bool isGbkEncodable(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return false;
    const QByteArray bytes = encoder.encode(text);
    // the encoder puts "?" for what it cannot encode; the way back shows it
    return !encoder.hasError() && fromGbk(bytes) == text;
}

int textCells(const QString &text)
{
    int cells = 0;
    for (const uint code : text.toUcs4())
        cells += code < 0x1100 || (code >= 0xff61 && code <= 0xffdc)
                     ? 1
                     : 2; // half-width forms count one
    return cells;
}

} // namespace yanlan

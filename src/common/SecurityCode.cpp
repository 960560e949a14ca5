#include "SecurityCode.h"

#include "Text.h"

namespace yanlan {

bool isQuotableCode(const QString &prefixedCode)
{
    constexpr qsizetype Length = 8;
    if (prefixedCode.size() != Length)
        return false;
    if (!prefixedCode.startsWith(QLatin1String("sh")) &&
        !prefixedCode.startsWith(QLatin1String("sz")))
        return false;
    for (qsizetype i = 2; i < Length; ++i) {
        const char16_t c = prefixedCode.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString shownCode(const QString &code)
{
    constexpr qsizetype Longest = 20;
    const QString clean = withoutControlCharacters(code);
    return clean.size() > Longest ? clean.left(Longest) + QStringLiteral("…") : clean;
}

} // namespace yanlan

#pragma once

#include <QByteArray>
#include <QString>

namespace yanlan {

// Removes characters whose code is 32 or less from both ends.
QString trimText(const QString &text);
QByteArray trimBytes(const QByteArray &bytes);

// The text without control characters (C0, DEL and C1) anywhere in it: a NUL would cut a
// statement short, and the others only garble a screen.
QString withoutControlCharacters(const QString &text);

// A security's name as people read it: the quote service pads names to a width with
// blanks ("万 科Ａ") and writes letters and digits full-width; the blanks (ASCII, ideographic
// and control characters) go, and full-width ASCII becomes ASCII ("万科A").
QString readableName(const QString &name);

// Upper-cases only the ASCII letters a to z; every other character stays.
QString asciiUpper(const QString &text);
QByteArray asciiUpper(const QByteArray &bytes);

// A text between single quotes with every single quote inside doubled.
QString sqlLiteral(const QString &text);

// The width of a text in half-width cells: a Chinese character or another wide one counts
// two, a letter, digit or blank one.
int textCells(const QString &text);

// The program's 8-bit text (GBK) and back.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);
// True when every character of the text has a GBK form that reads back as itself.
bool isGbkEncodable(const QString &text);

} // namespace yanlan

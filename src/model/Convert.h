// Number and date-time texts in the program's own format settings. Every conversion between a
// number or a TDateTime and a text goes through here, so nothing depends on the machine's locale.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "model/DateTime.h"
#include "model/Globals.h"

// Separators and formats of number and date-time texts. In the date and time formats "/" stands
// for `DateSeparator` and ":" for `TimeSeparator`, so a format survives a change of separator.
struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString;  // empty: 24-hour clock
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // Sunday first
    std::array<QString, 7> LongDayNames;
};

// German settings: "," decimal, "." thousands, dd.mm.yyyy, hh:nn:ss, German month and day names.
TFormatSettings GermanFormatSettings();
// Settings built from a locale's separators and date order, with a four-digit year and a
// 24-hour "hh:nn:ss" long time whatever the locale's own formats say.
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

// Back to German (tests, and a program start that wants the defaults).
void ResetFmtSettings();

// A text that does not convert; the message is German and names the text.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
    QString Message() const { return message_; }

private:
    QString message_;
};

// ---- Integers ------------------------------------------------------------------------------

QString IntToStr(int64_t value);
// Leading blanks, a sign, decimal digits or "$"/"x"/"0x" hexadecimal; the whole text must convert
// and fit 32 bits (hexadecimal up to $FFFFFFFF reads as the negative number of the same bits).
bool TryStrToInt(const QString& text, int& out);
bool TryStrToInt(QStringView text, int& out);
int StrToInt(const QString& text);  // throws EConvertError
int StrToIntDef(const QString& text, int fallback);
bool TryStrToInt64(const QString& text, int64_t& out);

// ---- Floating point ------------------------------------------------------------------------

enum class TFloatFormat { General, Exponent, Fixed, Number };

// Shortest general form with 15 significant digits ("1,5", "0,0001", "1E-5", "1E15").
QString FloatToStr(double value, const TFormatSettings& fs = FmtSettings);
// General: `precision` significant digits, scientific when needed, `digits` = least exponent
// digits. Exponent: "d,dddE+dd" with `precision` digits. Fixed: `digits` decimals, at most
// `precision` significant digits. Number: as Fixed with thousands separators.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs = FmtSettings);
// Format mask: "0" digit, "#" optional digit, "." decimal separator, "," thousands separators,
// "E+0"/"E-0" scientific, '...' and "..." literals, up to three sections "pos;neg;zero".
// Halves round away from zero on the number as it reads with 15 significant digits.
QString FormatFloat(const QString& mask, double value, const TFormatSettings& fs = FmtSettings);
// Right-aligned in `width` with `decimals` decimals and "." as separator, whatever the settings:
// the fixed form of stored value texts.
QString FloatToFixedWidth(double value, int width, int decimals);

// Optional blanks, sign, digits with the decimal separator of the settings, optional exponent.
// Thousands separators are refused ("1.500" is no German number).
bool TryStrToFloat(const QString& text, double& out, const TFormatSettings& fs = FmtSettings);
double StrToFloat(const QString& text, const TFormatSettings& fs = FmtSettings);  // throws
double StrToFloatDef(const QString& text, double fallback, const TFormatSettings& fs = FmtSettings);
// Either "." or "," as decimal separator, no thousands separators: for stored values that may
// have been written under another locale.
bool TryStrToFloatEitherSep(const QString& text, double& out);

// ---- Dates and times -----------------------------------------------------------------------

// Tokens: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm, "/" and ":" for the separators, '...' and "..." literals. "m" right after an
// hour token means minutes.
QString FormatDateTime(const QString& format, TDateTime dt,
                       const TFormatSettings& fs = FmtSettings);
QString DateToStr(TDateTime dt, const TFormatSettings& fs = FmtSettings);  // short date
QString TimeToStr(TDateTime dt, const TFormatSettings& fs = FmtSettings);  // long time
// Short date, a blank and the long time; the time is left out at exactly 00:00:00.
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs = FmtSettings);

// Two or three numbers in the order of the short date format, joined by the date separator;
// a missing year is this year (by the program clock), a year of one or two digits is 20yy.
bool TryStrToDate(const QString& text, TDateTime& out, const TFormatSettings& fs = FmtSettings);
TDateTime StrToDate(const QString& text, const TFormatSettings& fs = FmtSettings);  // throws
// Hours[:minutes[:seconds[,milliseconds]]], optional AM/PM marker.
bool TryStrToTime(const QString& text, TDateTime& out, const TFormatSettings& fs = FmtSettings);
TDateTime StrToTime(const QString& text, const TFormatSettings& fs = FmtSettings);  // throws
// A date, optionally followed by a time; or a time alone.
bool TryStrToDateTime(const QString& text, TDateTime& out, const TFormatSettings& fs = FmtSettings);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs = FmtSettings);  // throws

/*
 * Keeps one process-wide set of date and time formats and uses it both to write dates and times as
 * text and to read typed date text back. The writers take the short date and long time formats
 * from it. TextToDate takes the date separator from it, rewrites the text to use that separator,
 * then walks the result with DateScanner as year, separator, month, separator, day, end. Short
 * years are widened using today's year from the clock seam, and any text that fails is refused
 * with ConvertError carrying InvalidDateMessage. ReplaceDateTimeFormats and SetDateTimeFormats
 * change what every later call sees.
 */
#include "platform/dates.h"

#include "platform/convert_error.h"
#include "platform/seams.h"

namespace pelmora {
namespace {

// Function-local static, built with DateTimeFormats' member defaults on the first call, so the
// first caller gets the defaults whenever it runs, without depending on static initialisation
// order.
DateTimeFormats& formats() {
    static DateTimeFormats current;
    return current;
}

// Every refusal in TextToDate comes through here with the caller's own text, not the normalised
// copy, so the message shows what was typed.
[[noreturn]] void throwNotADate(const QString& text) {
    throw ConvertError(InvalidDateMessage(text).toStdString());
}

// Reads the date text that TextToDate has normalised; cursor-style scanning so that each
// number may carry blanks around it but nothing else.
class DateScanner {
public:
    DateScanner(const QString& text, QChar separator) : text_(text), separator_(separator) {}

    // Reads at most four digits after leading blanks; a longer run leaves its fifth digit behind
    // to fail the next separator or atEnd check. value and digits are reset even when no digit is
    // found.
    bool number(int& value, int& digits) {
        skipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && digits < 4 && isDigit(text_[pos_])) {
            value = value * 10 + (text_[pos_].unicode() - u'0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }
    bool separator() {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == separator_) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Trailing blanks are allowed; any other leftover character refuses the date.
    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == u' ') ++pos_;
    }

    // A reference: the scanner must not outlive the string it was built on, which is TextToDate's
    // local copy.
    const QString& text_;
    QChar separator_;
    qsizetype pos_ = 0;
};

// A year written with one or two digits lies in the hundred years starting 50 years before
// the current year.
int expandShortYear(int year) {
    // With a current year of 2030, centuryBase is 1980 and its century 1900; 5 gives 1905, below
    // 1980, so 2005; 85 gives 1985. Results always lie in 1980..2079.
    constexpr int window = 50;
    const int centuryBase = platform::clock().today().year() - window;
    year += centuryBase / 100 * 100;
    if (year < centuryBase) year += 100;
    return year;
}

}  // namespace

// Assigns a default-built DateTimeFormats, so every field returns to its member initialiser.
void SetDateTimeFormats() { formats() = DateTimeFormats{}; }

const DateTimeFormats& dateTimeFormats() { return formats(); }

void ReplaceDateTimeFormats(const DateTimeFormats& replacement) { formats() = replacement; }

QString DateToStr(const QDate& date) {
    return date.isValid() ? date.toString(formats().shortDateFormat) : QString();
}

QString TimeToStr(const QTime& time) {
    return time.isValid() ? time.toString(formats().longTimeFormat) : QString();
}

QString DateTimeToStr(const QDateTime& dateTime) {
    if (!dateTime.date().isValid()) return {};
    QString text = DateToStr(dateTime.date());
    const QTime time = dateTime.time();
    // Midnight counts as no time, so a date-only value prints as the date alone; an invalid time
    // is left out too.
    if (time.isValid() && time != QTime(0, 0)) text += u' ' + TimeToStr(time);
    return text;
}

QDate TextToDate(const QString& text) {
    const QChar separator = formats().dateSeparator;
    QString normal = text;
    // In a four-digit-year text the fifth character is where the separator stands; whatever is
    // there becomes the separator everywhere, so "2009.03.01" is scanned as "2009-03-01".
    if (normal.size() >= 5 && normal[4] != separator) {
        const QChar fifth = normal[4];
        normal.replace(fifth, separator);
    }

    DateScanner scan(normal, separator);
    int year = 0, month = 0, day = 0, yearDigits = 0, digits = 0;
    // The steps run in order and the first failure short-circuits to the throw.
    if (!scan.number(year, yearDigits) || !scan.separator() || !scan.number(month, digits) ||
        !scan.separator() || !scan.number(day, digits) || !scan.atEnd()) {
        throwNotADate(text);
    }
    // Only one- or two-digit years are widened; "0009" keeps year 9.
    if (yearDigits <= 2) year = expandShortYear(year);
    const QDate date(year, month, day);
    // Refuses year 0 (from "0000-1-1") as well as impossible days such as 31 February.
    if (year < 1 || !date.isValid()) throwNotADate(text);
    return date;
}

QString InvalidDateMessage(const QString& text) {
    return QStringLiteral("“%1”不是有效的日期。").arg(text);
}

// Whole strings are compared after trimming, so a partly typed mask is not blank.
bool IsBlankMaskedDate(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed == QLatin1String("-  -") || trimmed == QLatin1String("/  /");
}

int YearOfDate(const QDate& date) { return date.year(); }

int MonthOfDate(const QDate& date) { return date.month(); }

QDate NextMonthSameDay(const QDate& date) { return date.addMonths(1); }

QDate AddMonthsClamped(int months, const QDate& date) { return date.addMonths(months); }

}  // namespace pelmora

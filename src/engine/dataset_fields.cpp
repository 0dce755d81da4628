/*
 * Reads and writes single cells of a Dataset through Field, which holds only the dataset and a
 * field index. Every read goes through Dataset::readCell, and every write goes through setValue or
 * setAsBytes to Dataset::writeCell, with Dataset::coerce turning the value into the field's
 * declared type or throwing EngineError. Text is kept as GBK bytes and is converted to and from
 * QString only at the edges. Fields at or past dataFieldCount are computed: runCalc fills calcBuf_
 * from lookups and then from the onCalc_ handler, and computeExtra caches that result for one row
 * in calcCacheRow_.
 */
#include "engine/dataset.h"

#include <QFile>
#include <charconv>
#include <cmath>

#include "base/gbk.h"
#include "engine/dataset_text.h"

namespace pelmora::engine {

// Strips only spaces and tabs, unlike the filter's own trimming, which also drops line breaks. An
// all-blank text comes back empty, which coerce stores as null and setFilter treats as no filter
// at all.
std::string trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

namespace {

// Decimal numbers with an optional sign and exponent, whatever the locale; no hexadecimal, no
// infinities.
bool parseNumber(std::string_view text, double& out) {
    // from_chars skips no blanks, so they are trimmed into a copy first; for example " 12 " is
    // read as "12".
    std::string t = trimBlanks(text);
    std::string_view digits = t;
    // from_chars refuses a leading '+', so one is dropped unless a '-' follows it: "+3.5" reads as
    // 3.5, while "+-5" and a lone "+" still fail.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
    if (digits.empty()) return false;
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, out);
    // The whole text must be consumed, so "12abc" fails. isfinite turns away the "inf" and "nan"
    // spellings that from_chars accepts.
    return error == std::errc() && end == last && std::isfinite(out);
}

// Why a stored or typed text does not convert, as the user reads it: "“abc”不是有效的数值。"
std::string notValid(std::string_view gbkText, const char* what) {
    // The offending GBK text is converted for display, and `what`, given as UTF-8, names the kind
    // of value that was expected; callers throw the result as EngineError.
    return QStringLiteral("“%1”不是有效的%2。")
        .arg(gbk::toUnicode(gbkText), QString::fromUtf8(what))
        .toStdString();
}

QString floatText(double v) {
    // The shortest text that reads back within 15 significant digits.
    QString s = QString::number(v, 'g', 15);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- Field

const std::string& Field::name() const { return ds_->defOf(index_).name; }
FieldType Field::type() const { return ds_->defOf(index_).type; }
int Field::size() const { return ds_->defOf(index_).size; }
// Computed and lookup fields are numbered after the stored ones, so any index at or past
// dataFieldCount is computed rather than stored.
bool Field::isCalculated() const { return index_ >= ds_->dataFieldCount(); }
bool Field::isNull() const { return ds_->readCell(index_).isNull(); }
Value Field::value() const { return ds_->readCell(index_); }

// A null cell gives a null QString. Otherwise the format is picked by the field's declared type,
// not by the kind of Value that happens to be stored.
QString Field::asString() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return QString();
    const FieldType t = type();
    switch (t) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob: return gbk::toUnicode(v.bytes());
        case FieldType::Boolean:
            // A Boolean cell may hold a bool or an integer; any nonzero integer shows as "True".
            return (v.isBool() ? v.boolValue() : v.intValue() != 0) ? QStringLiteral("True")
                                                                    : QStringLiteral("False");
        case FieldType::Date:
            return QString::fromLatin1(formatDateText(v.floatValue(), false).c_str());
        case FieldType::DateTime: {
            double d = v.floatValue();
            // A whole day number shows the date alone, and a fraction adds the time: 45000.0
            // prints without a time, while 45000.5 prints with one.
            return QString::fromLatin1(formatDateText(d, d != std::floor(d)).c_str());
        }
        case FieldType::Time:
            return QString::fromLatin1(formatTimeText(v.floatValue()).c_str());
        case FieldType::Currency:
        case FieldType::Float: return floatText(v.floatValue());
        // The remaining types print the cell's integer value in decimal.
        default: return QString::number(v.intValue());
    }
}

// Byte fields return the stored GBK bytes untouched, or an empty string for null. Other types go
// through asString and back to GBK, so a Float holding 2.5 yields the bytes "2.5".
std::string Field::asBytes() const {
    if (isBytesType(type())) {
        Value v = ds_->readCell(index_);
        return v.isNull() ? std::string() : v.bytes();
    }
    return gbk::fromUnicode(asString());
}

// Null reads as 0. Stored floats are rounded half away from zero, so 2.5 gives 3 and -2.5 gives
// -3. Text must be a whole number: "12.0" gives 12, while "12.5" throws EngineError.
int64_t Field::asInt64() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isInt()) return v.intValue();
    if (v.isFloat()) return int64_t(std::llround(v.floatValue()));
    if (v.isBool()) return v.boolValue();
    double d;
    if (!parseNumber(v.bytes(), d) || d != std::floor(d))
        throw EngineError(notValid(v.bytes(), "整数"));
    return int64_t(d);
}

int Field::asInteger() const { return int(asInt64()); }

// Null reads as 0. Text cells are parsed by parseNumber and throw EngineError when they don't
// convert, for example "1,5".
double Field::asFloat() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    if (v.isBool()) return v.boolValue();
    double d;
    if (!parseNumber(v.bytes(), d)) throw EngineError(notValid(v.bytes(), "数值"));
    return d;
}

// Text cells are read as date text. Numeric cells are taken as day numbers through asFloat, so an
// integer 45000 gives 45000.0.
double Field::asDateTime() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return 0;
    if (v.isBytes()) {
        double d;
        if (!parseDateText(v.bytes(), d)) throw EngineError(notValid(v.bytes(), "日期"));
        return d;
    }
    return asFloat();
}

QDate Field::asDate() const {
    // Null gives an invalid QDate; otherwise decodeDate splits the day number into year, month and
    // day.
    if (isNull()) return QDate();
    int y, m, d;
    decodeDate(asDateTime(), y, m, d);
    return QDate(y, m, d);
}

QDateTime Field::asQDateTime() const {
    if (isNull()) return QDateTime();
    double v = asDateTime();
    double frac = v - std::floor(v);
    // The time comes from the day number's fraction, in milliseconds: 0.75 gives 64800000 ms,
    // which is 18:00. The cap at 86399999 keeps a fraction that rounds up to a full day at
    // 23:59:59.999, because QTime::addMSecs would otherwise wrap it to 00:00 of the same date.
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    return QDateTime(asDate(), QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999))));
}

// Text is true only when it reads "true", ignoring case and blanks, so "1" or "yes" are false.
// Other cells go through asInt64, so a float of 0.4 rounds to 0 and gives false.
bool Field::asBoolean() const {
    Value v = ds_->readCell(index_);
    if (v.isNull()) return false;
    if (v.isBytes()) return equalsIgnoreCase(trimBlanks(v.bytes()), "true");
    return asInt64() != 0;
}

// No old value exists for a row being inserted or for a computed field. While editing, editOld_
// holds the row as it was before the edit; in browse mode the stored current row is already the
// old value. The result is null when no row is current.
Value Field::oldValue() const {
    if (ds_->state_ == Dataset::State::Insert || index_ >= ds_->dataFieldCount()) return Value();
    const Row* r = ds_->state_ == Dataset::State::Edit ? ds_->editOld_.get() : ds_->currentRow();
    return r ? r->valueAt(index_, type()) : Value();
}

// Text fields take the GBK bytes directly, and setAsBytes applies the truncation. Other types
// receive the text as a bytes Value that coerce parses, for example "12" into an Integer field.
void Field::setAsString(const QString& text) {
    const FieldType t = type();
    if (isBytesType(t)) {
        setAsBytes(gbk::fromUnicode(text));
        return;
    }
    setValue(Value(gbk::fromUnicode(text)));
}

// Non-text types hand the bytes to setValue, where coerce parses them. setValue hands bytes for
// text types back here, and the type test on each side stops the two calling each other again.
void Field::setAsBytes(std::string bytes) {
    const FieldDef& d = ds_->defOf(index_);
    if (!isBytesType(d.type)) {
        setValue(Value(std::move(bytes)));
        return;
    }
    // A String field with a positive size is cut to that many bytes by gbk::cutBytes; with a size
    // of 10, a 12-byte text is cut to at most 10 bytes.
    if (d.type == FieldType::String && d.size > 0 && bytes.size() > size_t(d.size))
        bytes = std::string(gbk::cutBytes(bytes, size_t(d.size)));
    // An empty text is stored as null, as coerce also does; the filter likewise counts an empty
    // text as null.
    ds_->writeCell(index_, bytes.empty() ? Value() : Value(std::move(bytes)));
}

void Field::setAsInteger(int64_t v) { setValue(Value(v)); }
void Field::setAsFloat(double v) { setValue(Value(v)); }
void Field::setAsDateTime(double dayNumber) { setValue(Value(dayNumber)); }
void Field::setAsDate(const QDate& date) {
    // An invalid QDate, a default-constructed one included, goes to clear() instead of being
    // encoded.
    if (!date.isValid()) return clear();
    setValue(Value(encodeDate(date.year(), date.month(), date.day())));
}
void Field::setAsQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return clear();
    QTime t = dt.time();
    // The stored day number is the date's number plus the time as a fraction from encodeTime,
    // milliseconds included.
    setValue(Value(encodeDate(dt.date().year(), dt.date().month(), dt.date().day()) +
                   encodeTime(t.hour(), t.minute(), t.second(), t.msec())));
}
void Field::setAsBoolean(bool v) { setValue(Value(v)); }

// Bytes into a text field go through setAsBytes for truncation and empty-to-null. Everything else
// is converted by coerce, which may throw EngineError before writeCell runs, leaving the cell
// unchanged. writeCell itself throws outside Edit or Insert.
void Field::setValue(const Value& v) {
    const FieldDef& d = ds_->defOf(index_);
    if (v.isBytes() && isBytesType(d.type)) return setAsBytes(v.bytes());
    ds_->writeCell(index_, Dataset::coerce(v, d.type, d.size));
}

Status Field::loadFromStream(QIODevice& in) {
    // Reads everything left in the device. If the device is still not at its end afterwards, the
    // read counts as failed and the field stays unchanged.
    QByteArray data = in.readAll();
    if (!in.atEnd()) return Status::ioError("cannot read the stream");
    // Goes through setAsBytes, so non-text fields parse the content as text; a file holding "42"
    // loads 42 into an Integer field.
    setAsBytes(std::string(data.constData(), size_t(data.size())));
    return Status::ok();
}

Status Field::saveToStream(QIODevice& out) const {
    // asBytes gives the stored bytes of text fields and formatted text for all others. A short
    // write counts as an error.
    std::string b = asBytes();
    if (out.write(b.data(), qint64(b.size())) != qint64(b.size()))
        return Status::ioError("cannot write the stream");
    return Status::ok();
}

Status Field::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Status::ioError("cannot read " + path.toStdString());
    return loadFromStream(f);
}

Status Field::saveToFile(const QString& path) const {
    QFile f(path);
    // Truncate replaces any existing content, so a failed save can leave the file empty or partly
    // written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::ioError("cannot write " + path.toStdString());
    Status s = saveToStream(f);
    // flush is checked only when the stream write succeeded. QFile closes the file when it goes
    // out of scope.
    if (s && !f.flush()) return Status::ioError("cannot write " + path.toStdString());
    return s;
}

// ---------------------------------------------------------------- cells

Value Dataset::coerce(const Value& v, FieldType t, int size) {
    // Null passes through unchanged for every target type. The branches below pick by target type:
    // text first, then the floating types (whose branch also handles Date, DateTime and Time),
    // then the integer kinds and Boolean.
    if (v.isNull()) return v;
    if (isBytesType(t)) {
        if (v.isBytes()) {
            // Text longer than a String field's positive size is cut, and an empty text becomes
            // null.
            if (t == FieldType::String && size > 0 && v.bytes().size() > size_t(size))
                return Value(std::string(gbk::cutBytes(v.bytes(), size_t(size))));
            return v.bytes().empty() ? Value() : v;
        }
        std::string text;
        // A non-text value bound for a text field becomes text: 42 gives "42", true gives "True",
        // and a float gets up to 15 significant digits.
        if (v.isInt()) text = std::to_string(v.intValue());
        else if (v.isBool()) text = v.boolValue() ? "True" : "False";
        else text = QString::number(v.floatValue(), 'g', 15).toStdString();
        return Value(std::move(text));
    }
    if (isFloatType(t)) {
        if (v.isFloat()) return v;
        if (v.isInt()) return Value(double(v.intValue()));
        if (v.isBool()) return Value(v.boolValue() ? 1.0 : 0.0);
        std::string s = trimBlanks(v.bytes());
        // Blank text becomes null rather than raising an error.
        if (s.empty()) return Value();
        double d;
        if (t == FieldType::Date || t == FieldType::DateTime) {
            // A Date keeps only whole days, so a text read as 45000.75 is stored as 45000. A
            // DateTime keeps the fraction.
            if (parseDateText(s, d)) return Value(t == FieldType::Date ? std::floor(d) : d);
            throw EngineError(notValid(s, "日期"));
        }
        if (t == FieldType::Time) {
            double day;
            // A time text is joined to a fixed date so that parseDateText can read it. The result
            // is that date's day number plus the time of day.
            if (parseDateText("1899-12-30 " + s, day)) return Value(day);
            throw EngineError(notValid(s, "时间"));
        }
        if (!parseNumber(s, d)) throw EngineError(notValid(s, "数值"));
        return Value(d);
    }
    // For the integer kinds and Boolean, floats are rounded half away from zero (2.5 gives 3), and
    // text must be a whole number.
    int64_t i;
    if (v.isInt()) i = v.intValue();
    else if (v.isBool()) i = v.boolValue();
    else if (v.isFloat()) i = int64_t(std::llround(v.floatValue()));
    else {
        std::string s = trimBlanks(v.bytes());
        if (s.empty()) return Value();
        // Boolean fields also take "true" and "false" in any case; any other text must be a
        // number.
        if (t == FieldType::Boolean) {
            if (equalsIgnoreCase(s, "true")) return Value(true);
            if (equalsIgnoreCase(s, "false")) return Value(false);
        }
        double d;
        if (!parseNumber(s, d) || d != std::floor(d))
            throw EngineError(notValid(s, "整数"));
        i = int64_t(d);
    }
    // Any nonzero number is true, for example 7.
    if (t == FieldType::Boolean) return Value(i != 0);
    // Range checks run after conversion: 40000 into a SmallInt throws, and Integer and AutoInc are
    // held to 32 bits.
    if (t == FieldType::SmallInt && (i < -32768 || i > 32767))
        throw EngineError(std::to_string(i) + "超出了短整数的范围（-32768至32767）。");
    if ((t == FieldType::Integer || t == FieldType::AutoInc) && (i < INT32_MIN || i > INT32_MAX))
        throw EngineError(std::to_string(i) + "超出了整数的范围。");
    return Value(i);
}

// Sources are tried in this order: computed fields, then the row being peeked at by valueAt or
// passesFilter, then the edit buffer while editing or inserting, then the current row. With no
// current row the result is null.
Value Dataset::readCell(int f) {
    const int n = dataFieldCount();
    if (f >= n) return computeExtra(f);
    if (peekRow_) return peekRow_->valueAt(f, schema_->at(f).type);
    if (state_ == State::Edit || state_ == State::Insert) return buf_[size_t(f)];
    const Row* r = currentRow();
    if (!r) return Value();
    return r->valueAt(f, schema_->at(f).type);
}

// Computed fields accept writes only while runCalc's onCalc_ handler runs, and those writes go
// into calcBuf_. Data fields accept writes only in Edit or Insert.
void Dataset::writeCell(int f, const Value& v) {
    const int n = dataFieldCount();
    if (f >= n) {
        if (!inCalc_) throw EngineError("Field '" + defOf(f).name + "' cannot be modified");
        calcBuf_[size_t(f - n)] = v;
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw EngineError("Dataset not in edit or insert mode");
    buf_[size_t(f)] = v;
    // modified_ makes checkBrowseMode post rather than cancel. Dropping calcCacheRow_ ensures no
    // cached computed value outlives the change.
    modified_ = true;
    calcCacheRow_ = nullptr;
    notify(DatasetEvent::Kind::FieldChanged, cur_, f);
}

// Starts from all nulls, one per extra field. Lookup extras read their key through readCell, so
// they see the edit buffer or a peeked row. They stay null when the key is null or the key field
// is unknown.
void Dataset::runCalc() {
    calcBuf_.assign(extras_.size(), Value());
    const int n = dataFieldCount();
    for (size_t i = 0; i < extras_.size(); ++i) {
        const Extra& e = extras_[i];
        if (!e.lookup || !e.source) continue;
        int kf = fieldIndex(e.keyField);
        if (kf < 0) continue;
        Value key = readCell(kf);
        if (!key.isNull()) calcBuf_[i] = e.source->lookup(e.sourceKeyField, key, e.resultField);
    }
    (void)n;
    // inCalc_ lets the handler write computed fields and read them back from calcBuf_ without
    // recursing. It is reset on every exit, an exception included, so writes are refused again
    // afterwards.
    if (onCalc_) {
        inCalc_ = true;
        try {
            onCalc_(*this);
        } catch (...) {
            inCalc_ = false;
            throw;
        }
        inCalc_ = false;
    }
}

// Inside runCalc the buffer is returned as filled so far. Otherwise it recalculates in three
// cases: while editing, because the buffer may have changed; when the row differs from the cached
// one; and when there is no row. While editing the cache stays empty, so every read recalculates.
Value Dataset::computeExtra(int f) {
    const size_t i = size_t(f - dataFieldCount());
    if (inCalc_) return calcBuf_[i];
    const bool editing = (state_ == State::Edit || state_ == State::Insert) && !peekRow_;
    const Row* row = peekRow_ ? peekRow_ : currentRow();
    if (editing || row != calcCacheRow_ || !row) {
        runCalc();
        calcCacheRow_ = editing ? nullptr : row;
    }
    return calcBuf_[i];
}

// Stored fields come straight from the row without moving the cursor. Computed ones force a
// recalculation on the peeked row, then calcBuf_ and calcCacheRow_ are restored so the current
// row's cached values survive the read.
Value Dataset::valueAt(int viewPos, int f) {
    if (viewPos < 0 || viewPos >= int(view_.size())) return Value();
    const Row* r = rows_[view_[size_t(viewPos)]].get();
    if (f < dataFieldCount()) return r->valueAt(f, schema_->at(f).type);
    const Row* savedCache = calcCacheRow_;
    std::vector<Value> savedCalc = calcBuf_;
    Value v;
    {
        const PeekScope peek(*this);
        peekRow_ = r;
        peekPos_ = viewPos;
        calcCacheRow_ = nullptr;
        v = computeExtra(f);
    }
    calcBuf_ = std::move(savedCalc);
    calcCacheRow_ = savedCache;
    return v;
}

// Returns null outside the view.
const Row* Dataset::rowAt(int viewPos) const {
    if (viewPos < 0 || viewPos >= int(view_.size())) return nullptr;
    return rows_[view_[size_t(viewPos)]].get();
}

}  // namespace pelmora::engine

/*
 * Carries out the contact rules over datasets and plain text. StampPinyin and
 * MigrateLegacyAddresses write into the dataset's current row and depend on its state.
 * ContactSearch converts its key to GBK once and caches the positions of the searched fields, so
 * matches can run once per row. The link functions only build a ContactLink; OpenContactLink is
 * the only one that warns or launches.
 */
#include "contacts/contact_rules.h"

#include <QRegularExpression>
#include <QUrl>

#include "base/gbk.h"
#include "platform/seams.h"
#include "platform/text.h"

namespace pelmora::contacts {

using engine::Dataset;

namespace {

// A byte budget for CorpAddress in GBK, where a Chinese character takes two bytes.
constexpr int kCorpAddressBytes = 100;

bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

}  // namespace

PinyinKeys ContactPinyin(const QString& name) {
    PinyinKeys keys;
    keys.py = PinyinInitials(name);
    if (keys.py.isEmpty()) return keys;
    const QChar first = keys.py.front();
    // Only an ASCII initial is upper-cased, so "zs" gives "Z"; any other first character is kept
    // as it is.
    keys.header = first.unicode() < 0x80 ? QString(first.toUpper()) : QString(first);
    return keys;
}

void StampPinyin(Dataset& contacts) {
    // In browse state nothing is written, so calling it on a posted row changes no record.
    if (!isEditing(contacts)) return;
    const PinyinKeys keys = ContactPinyin(contacts.field("UserName").asString());
    contacts.field("PY").setAsString(keys.py);
    contacts.field("PYHeader").setAsString(keys.header);
}

MovedAddress MoveLegacyAddress(const QString& homeAddress, const QString& remark) {
    MovedAddress moved;
    moved.corpAddress = gbk::cutText(homeAddress, kCorpAddressBytes);
    moved.remark = remark;
    // This is the part that cutText left out. For example, 60 Chinese characters (120 bytes) keep
    // 50 in CorpAddress and move the last 10 into the remark after the note.
    const QString rest = homeAddress.mid(moved.corpAddress.size());
    if (!rest.isEmpty()) {
        if (!moved.remark.isEmpty()) moved.remark += QStringLiteral("\r\n");
        moved.remark += kAddressRestNote + rest;
    }
    return moved;
}

int MigrateLegacyAddresses(Dataset& contacts) {
    if (!contacts.active()) return 0;
    const int home = contacts.fieldIndex("HomeAddress");
    const int corp = contacts.fieldIndex("CorpAddress");
    int changed = 0;
    for (int pos = 0; pos < contacts.recordCount(); ++pos) {
        // The raw-value test spares rows that need nothing from a cursor move. The text test below
        // also skips empty strings that are not null. Each moved row is posted here, and saving is
        // left to the caller.
        if (contacts.valueAt(pos, home).isNull() || !contacts.valueAt(pos, corp).isNull()) continue;
        contacts.setRecNo(pos + 1);
        const QString address = contacts.field("HomeAddress").asString();
        if (address.isEmpty() || !contacts.field("CorpAddress").asString().isEmpty()) continue;
        const MovedAddress moved = MoveLegacyAddress(address, contacts.field("Remark").asString());
        contacts.edit();
        contacts.field("CorpAddress").setAsString(moved.corpAddress);
        contacts.field("Remark").setAsString(moved.remark);
        contacts.field("HomeAddress").clear();
        contacts.post();
        ++changed;
    }
    return changed;
}

bool ContainsGbk(std::string_view text, std::string_view key) {
    if (key.empty()) return true;
    size_t boundary = 0;  // the first character start at or after the last one checked
    // Hits are found by bytes, but a hit starting on the second byte of a double-byte character is
    // refused. boundary only moves forward, so the text is walked once across all hits. A lead
    // byte at the very end counts as a single byte.
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        while (boundary < at)
            boundary += gbk::isLeadByte(static_cast<unsigned char>(text[boundary])) &&
                                boundary + 1 < text.size()
                            ? 2
                            : 1;
        if (boundary == at) return true;
    }
    return false;
}

ContactSearch::ContactSearch(const QString& key) {
    key_ = gbk::fromUnicode(key);
    // If the round trip changes the key, some character cannot be held in GBK. The key is then
    // cleared, but impossible_ keeps empty() false and makes every match fail.
    impossible_ = gbk::toUnicode(key_) != key;
    if (impossible_) key_.clear();
}

bool ContactSearch::matches(Dataset& contacts) const {
    if (impossible_) return false;
    if (key_.empty()) return true;
    if (fieldsOf_ != contacts.schema().get()) {
        for (size_t i = 0; i < kSearchFields.size(); ++i)
            fields_[i] = contacts.fieldIndex(kSearchFields[i]);
        fieldsOf_ = contacts.schema().get();
    }
    for (const int field : fields_) {
        // Fields missing from the schema are skipped, and only byte values are compared, so a
        // non-text field never matches.
        if (field < 0) continue;
        const engine::Value v = contacts.fieldAt(field).value();
        if (v.isBytes() && ContainsGbk(v.bytes(), key_)) return true;
    }
    return false;
}

ContactLink HomePageLink(const QString& homePage) {
    const QString text = homePage.trimmed();
    if (text.isEmpty()) return {};
    const ContactLink refused{
        {}, QStringLiteral("只能打开以http://或https://开头的网址：\n%1").arg(text)};
    static const QRegularExpression web(QStringLiteral("^https?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    // A scheme of its own ("file:", "javascript:", "c:\"), as opposed to a host name with a port.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]*:"));
    QString address = text;
    if (!web.match(text).hasMatch()) {
        if (text.contains(QStringLiteral("://")) || scheme.match(text).hasMatch()) return refused;
        address = QStringLiteral("http://") + text;
    }
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        return refused;
    return {url.toString(QUrl::FullyEncoded), {}};
}

ContactLink MailLink(const QString& email) {
    QString address = email.trimmed();
    // Strips a leading "mailto:" (7 characters) in any case. A refusal quotes the text as typed.
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    if (address.isEmpty()) return {};
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"?&/%]+@[^\\s@<>()\\[\\]\\\\,;:\"?&/%]+$"));
    if (!plain.match(address).hasMatch())
        return {{}, QStringLiteral("不是有效的电子邮件地址：\n%1").arg(email.trimmed())};
    return {QStringLiteral("mailto:") + address, {}};
}

bool OpenContactLink(const ContactLink& link, const QString& text) {
    // A refusal is told first. An empty url with no problem comes from empty text and stays
    // silent. A failed launch names the text as typed, not the built url.
    if (!link.problem.isEmpty()) {
        platform::prompter().warning(link.problem);
        return false;
    }
    if (link.url.isEmpty()) return false;
    if (platform::launcher().openUrl(link.url)) return true;
    platform::prompter().warning(
        QStringLiteral("无法打开以下地址，请手动打开：\n%1").arg(text.trimmed()));
    return false;
}

}  // namespace pelmora::contacts

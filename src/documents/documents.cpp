/*
 * Prepares and migrates the DataManage table, and implements DocumentBook over two borrowed
 * datasets: node operations go through NodeTree on the documents dataset, and attachment rows live
 * in the Accessories dataset with their file bytes stored inline. Each operation on one attachment
 * first moves the Accessories dataset to that RecordID, so that dataset must already be loaded for
 * the node. Viewing writes a copy into a per-user private folder and hands it to the desktop.
 * Search scans every loaded document by position and converts rich text to plain text for
 * matching.
 */
#include "documents/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <functional>

#include "base/gbk.h"
#include "platform/private_files.h"
#include "platform/rtf.h"
#include "platform/seams.h"
#include "platform/sheets/sheet_messages.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

using engine::Dataset;

namespace {

using storage::UserFilter;

// Closes the dataset and recreates it empty with the catalogue's current fields and indexes. Both
// the fresh table and the migrated one are built this way, so both get the same layout.
void defineFrom(Dataset& ds, const char* fileType) {
    ds.close();
    ds.setFieldDefs(storage::tableDef(fileType).fields);
    ds.setIndexDefs(storage::tableDef(fileType).indexes);
    ds.createDataSet();
}

}  // namespace

// Takes one of three paths. A missing table is created, and success is judged by whether the file
// has it afterwards. A table that has UserNum is returned as is. Any other table is migrated.
bool PrepareDataManageTable() {
    storage::DataFile* file = storage::containerDataSet();
    if (!file) return false;
    if (!file->hasTable(kDataManageTable)) {
        Dataset fresh;
        defineFrom(fresh, kDataManageTable);
        ui::EnsureTable(fresh, kDataManageTable, QStringLiteral("资料管理"));
        return file->hasTable(kDataManageTable);
    }
    Dataset stored;
    // An empty filter loads all rows, so every stored row reaches the migration.
    if (!ui::LoadTable(stored, kDataManageTable, QString()) || !stored.active()) return false;
    if (stored.fieldIndex("UserNum") >= 0) return true;
    // The layout before users existed: every row keeps its NodeID, so that ParentNodeID and the
    // attachments' DataID still name it.
    Dataset rebuilt;
    defineFrom(rebuilt, kDataManageTable);
    for (stored.first(); !stored.eof(); stored.next()) {
        rebuilt.append();
        // Fields are copied by name. A stored field the new layout lacks is dropped, and a null
        // value leaves the new field at its default.
        for (int i = 0; i < stored.dataFieldCount(); ++i) {
            const int t = rebuilt.fieldIndex(stored.schema()->at(i).name);
            const engine::Value v = stored.fieldAt(i).value();
            if (t >= 0 && !v.isNull()) rebuilt.fieldAt(t).setValue(v);
        }
        // Every migrated row is given to user 1.
        rebuilt.field("UserNum").setAsInteger(1);
        rebuilt.post();
    }
    // The rebuilt dataset is saved in place of the stored table.
    return ui::SaveTable(rebuilt, kDataManageTable);
}

// Worked values: 500 gives "500B", 1536 gives "1.50K" and 2097152 gives "2.00M". Just below the M
// threshold, 1048575 rounds to "1024.00K".
QString AttachmentSizeText(qint64 size) {
    QString text;
    if (size >= 1048576)
        text = QString::asprintf("%8.2f", double(size) / 1048576.0) + QLatin1Char('M');
    else if (size < 1024)
        text = QString::asprintf("%8lld", static_cast<long long>(size)) + QLatin1Char('B');
    else
        text = QString::asprintf("%8.2f", double(size) / 1024.0) + QLatin1Char('K');
    return text.trimmed();
}

QString SafeAttachmentName(const QString& storedName) {
    QString name = storedName;
    // Taking the later of the two separators handles both kinds of path. Example: "C:\docs/a.txt"
    // gives "a.txt". When neither separator is present, cut is -1 and the name is kept whole.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0) name = name.mid(cut + 1);
    name = name.trimmed();
    // NUL characters are removed after trimming. A name such as "\0" therefore ends up empty and
    // falls back to "附件".
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("附件");
    return name;
}

// The NodeTree runs over the same documents dataset, keyed by NodeID and titled by Title, and
// gives new nodes kNewNodeTitle for this user.
DocumentBook::DocumentBook(Dataset& documents, Dataset& attachments, int userNum)
    : docs_(documents),
      files_(attachments),
      userNum_(userNum),
      tree_(documents, {kDataManageTable, "NodeID", "Title"}, kNewNodeTitle, userNum) {}

bool DocumentBook::open() {
    // The lambda fills only the first node created for a user who has none yet.
    return tree_.open(
        [](Dataset& first) { first.field("AddDateTime").setAsQDateTime(platform::clock().now()); });
}

int DocumentBook::currentNodeId() { return tree_.currentKey(); }

bool DocumentBook::addNode(bool child) { return tree_.addNode(child); }

bool DocumentBook::saveContent(const QByteArray& content) {
    if (!docs_.active() || docs_.isEmpty()) return false;
    // A row already in Edit or Insert state is written in that state. Otherwise edit() is entered
    // first, so setting the field is allowed.
    if (docs_.state() != Dataset::State::Edit && docs_.state() != Dataset::State::Insert) docs_.edit();
    docs_.field("Content").setAsBytes(content.toStdString());
    docs_.post();
    return saveDocuments();
}

bool DocumentBook::saveDocuments() { return tree_.save(); }

bool DocumentBook::deleteBranch(const QStringList& nodeIds, const std::function<void()>& deleteRows) {
    // Accessories rows of this user are named as dependants, matched by DataID against the
    // branch's node ids, so the tree deletes them in the same unit of work.
    return tree_.deleteBranch(nodeIds, {{kAccessoriesTable, UserFilter(userNum_), "DataID"}},
                              deleteRows);
}

bool DocumentBook::loadAttachments(int nodeId) {
    return ui::LoadTable(files_, kAccessoriesTable,
                         UserFilter(userNum_) + QStringLiteral(" And DataID=%1").arg(nodeId)) &&
           files_.active();
}

// The size is checked twice: first the reported size, then the bytes actually read. Reading one
// byte past the reported size catches a file that grew in between. Example: a file reported at
// exactly 32 MB passes the first check, but if it grew, 32 MB + 1 bytes arrive and it is refused.
bool ReadDocumentFile(const QString& path, QByteArray& out) {
    out.clear();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        platform::prompter().information(kAttachmentWriteFailed);
        return false;
    }
    const auto tooLarge = [&path](qint64 size) {
        platform::prompter().information(QString::fromStdString(
            sheets::messages::fileTooLarge(path, size, kMaxOpenedDocumentBytes)));
        return false;
    };
    if (in.size() > kMaxOpenedDocumentBytes) return tooLarge(in.size());
    out = in.read(in.size() + 1);  // one byte more: a file that grew meanwhile is seen
    if (in.error() != QFileDevice::NoError) {
        out.clear();
        platform::prompter().information(kAttachmentWriteFailed);
        return false;
    }
    if (out.size() > kMaxOpenedDocumentBytes) {
        const qint64 size = out.size();
        out.clear();
        return tooLarge(size);
    }
    return true;
}

bool DocumentBook::addAttachment(int nodeId, const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    // A file of 204800 bytes is accepted, and one of 204801 bytes is refused here without being
    // opened.
    if (info.size() > kMaxAttachmentBytes) {
        platform::prompter().information(kAttachmentTooLarge);
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        platform::prompter().information(kAttachmentWriteFailed);
        return false;
    }
    // Reading at most one byte past the limit catches a file that grew since it was checked,
    // without reading all of it.
    const QByteArray bytes = in.read(kMaxAttachmentBytes + 1);
    if (bytes.size() > kMaxAttachmentBytes) {
        platform::prompter().information(kAttachmentTooLarge);
        return false;
    }
    // An inactive dataset is loaded for this node first. An active one is used as it stands, and
    // the new row gets its DataID either way.
    if (!files_.active() && !loadAttachments(nodeId)) return false;
    if (!files_.active()) return false;  // the data file has no Accessories table
    files_.append();
    files_.field("UserNum").setAsInteger(userNum_);
    files_.field("DataID").setAsInteger(nodeId);
    files_.field("FileName").setAsString(info.fileName());
    files_.field("FileSize").setAsString(AttachmentSizeText(bytes.size()));
    files_.field("CreateDate").setAsQDateTime(platform::clock().now());
    files_.field("FileContent").setAsBytes(bytes.toStdString());
    files_.post();
    return ui::SaveTable(files_, kAccessoriesTable);
}

bool DocumentBook::locateAttachment(int recordId) {
    // Besides reporting a match, a successful locate makes that row current. The field reads and
    // edits in the callers depend on that.
    return files_.active() && files_.locate("RecordID", engine::Value(recordId));
}

bool DocumentBook::writeAttachment(int recordId, const QString& target) {
    if (!locateAttachment(recordId)) return false;
    const std::string bytes = files_.field("FileContent").asBytes();
    // QSaveFile writes to a temporary file and replaces the target only on commit. A cancelled
    // short write therefore leaves the target untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

namespace {
// The folder is "Tmp" beside the data folder, cleaned, with a trailing slash. Example: DataPath
// "/x/Data" gives "/x/Tmp/".
QString viewedRoot() {
    QDir data(appState().DataPath);
    return QDir::cleanPath(data.absoluteFilePath(QStringLiteral("../Tmp"))) + QLatin1Char('/');
}
// Example: user 3 under that root gives "/x/Tmp/3/".
QString viewedFolderOf(int userNum) {
    return viewedRoot() + QString::number(userNum) + QLatin1Char('/');
}
}  // namespace

QString DocumentBook::viewFolder() { return viewedFolderOf(appState().CurrentUserNum); }

void RemoveViewedAttachments(int userNum) {
    // An empty DataPath would resolve "../Tmp" against the working directory, so nothing is
    // removed then.
    if (!appState().DataPath.isEmpty()) QDir(viewedFolderOf(userNum)).removeRecursively();
}

void RemoveAllViewedAttachments() {
    if (!appState().DataPath.isEmpty()) QDir(viewedRoot()).removeRecursively();
}

QString DocumentBook::viewAttachment(int recordId) {
    if (!locateAttachment(recordId)) return {};
    const QString folder = viewFolder();
    const QString path = folder + SafeAttachmentName(files_.field("FileName").asString());
    // The root is made private before the user's folder inside it, and nothing is written unless
    // both succeed.
    bool written = platform::MakePrivateFolder(viewedRoot()) && platform::MakePrivateFolder(folder);
    if (written) {
        // A file of that name from an earlier look is replaced; a failed write must not leave
        // it to be opened.
        QFile::remove(path);
        written = writeAttachment(recordId, path) && platform::MakePrivateFile(path);
        if (!written) QFile::remove(path);
    }
    if (!written) {
        platform::prompter().information(kAttachmentWriteFailed);
        return {};
    }
    // The path is returned only when the launcher accepted it. Otherwise the copy is removed at
    // once.
    if (!platform::launcher().openUrl(QUrl::fromLocalFile(path).toString())) {
        QFile::remove(path);
        platform::prompter().information(QStringLiteral("没有可以打开该文件的程序：") + path);
        return {};
    }
    return path;
}

bool DocumentBook::deleteAttachment(int recordId) {
    if (!locateAttachment(recordId)) return false;
    return ui::DeleteCurrentAndSave(files_, kAccessoriesTable, true);
}

bool DocumentBook::setAttachmentRemark(int recordId, const QString& remark) {
    if (!locateAttachment(recordId)) return false;
    files_.edit();
    // An empty remark stores a null value rather than an empty string.
    if (remark.isEmpty())
        files_.field("Remark").clear();
    else
        files_.field("Remark").setAsString(remark);
    files_.post();
    return ui::SaveTable(files_, kAccessoriesTable);
}

void FillSearchResults(engine::Dataset& results, const std::vector<DocumentHit>& hits,
                       const QString& keyword) {
    using engine::FieldType;
    results.close();
    // ID is AutoInc and is filled by the dataset. Times is declared but left null for every row.
    results.setFieldDefs({{"ID", FieldType::AutoInc, 0},
                          {"DataID", FieldType::Integer, 0},
                          {"Title", FieldType::String, 200},
                          {"Times", FieldType::Integer, 0},
                          {"Key", FieldType::String, 100}});
    results.createDataSet();
    for (const DocumentHit& hit : hits) {
        results.append();
        results.field("DataID").setValue(engine::Value(hit.nodeId));
        results.field("Title").setAsString(hit.title);
        results.field("Key").setAsString(keyword);
        results.post();
    }
    // Moving to the first row makes the first hit current for the result grid.
    results.first();
}

std::vector<DocumentHit> DocumentBook::search(const QString& keyword) {
    std::vector<DocumentHit> hits;
    if (keyword.isEmpty() || !docs_.active()) return hits;
    const int title = docs_.fieldIndex("Title");
    const int content = docs_.fieldIndex("Content");
    const int node = docs_.fieldIndex("NodeID");
    // Rows are read by position with valueAt, so the documents dataset's current row does not move
    // during the scan.
    for (int pos = 0; pos < docs_.recordCount(); ++pos) {
        const engine::Value t = docs_.valueAt(pos, title);
        const engine::Value c = docs_.valueAt(pos, content);
        const QString titleText = t.isNull() ? QString() : gbk::toUnicode(t.bytes());
        const QString text = c.isNull() ? QString() : rtf::plainText(QByteArray::fromStdString(c.bytes()));
        // The title and plain text are joined before matching, so a keyword can span both.
        // Example: title "ab", text "cd" and keyword "bc" is a hit.
        if ((titleText + text).contains(keyword))
            hits.push_back({int(docs_.valueAt(pos, node).intValue()), titleText});
    }
    return hits;
}

}  // namespace pelmora::tools

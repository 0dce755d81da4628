#pragma once
// The documents of the documents window "资料管理": a tree of titled nodes (table DataManage),
// each holding one rich-text document, and the files attached to them (table Accessories,
// stored inside the data file). DocumentBook holds the rules over the window's datasets; every
// write of DataManage and Accessories rows goes through it. It talks to the user only through
// the seams. Plain code without widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "documents/node_tree.h"
#include "engine/dataset.h"

namespace pelmora::tools {

inline constexpr char kDataManageTable[] = "DataManage";
inline constexpr char kAccessoriesTable[] = "Accessories";
// The largest file that can be attached.
inline constexpr qint64 kMaxAttachmentBytes = 204800;
inline const QString kNewNodeTitle = QStringLiteral("新节点");
inline const QString kAttachmentTooLarge = QStringLiteral("附件大小不能超过200K！");
inline const QString kAttachmentWriteFailed = QStringLiteral("读取文件出错！");
inline const QString kDeleteNodeQuestion = QStringLiteral("您确定要删除当前节点吗?");

// Brings the data file's DataManage table to the current layout: a table without UserNum (the
// layout before users existed) is rebuilt with every row kept under its own NodeID (so parents
// and attachments still point at it; new nodes are numbered past the highest) and given to user
// 1; a missing table is created. False when the table could not be read or written (the
// message was shown).
bool PrepareDataManageTable();

// The largest file "打开(&O) " reads into a document; a larger one is refused before it is read.
inline constexpr qint64 kMaxOpenedDocumentBytes = qint64{32} << 20;

// The bytes of a rich-text or plain-text file for a document. Refuses, with the information box,
// a file that cannot be read ("读取文件出错！") and one larger than kMaxOpenedDocumentBytes
// ("文件“…”有40.0MB，超过了本程序能读取的32MB。"); false then.
bool ReadDocumentFile(const QString& path, QByteArray& out);

// The display text of a file size: "%8.2f" M from 1048576 bytes up, "%8d" B below 1024 bytes,
// "%8.2f" K between, leading blanks trimmed.
QString AttachmentSizeText(qint64 bytes);

// The attachment's file name as it may be written into a folder: the part after the last "/" or
// "\", "附件" when nothing usable remains.
QString SafeAttachmentName(const QString& storedName);

struct DocumentHit {
    int nodeId = 0;
    QString title;
};

// The search results, in memory only: "序号" `ID` (numbered from 1 in each search), the found
// document's `DataID`, its `Title`, `Times` (never set) and the searched `Key`. The dataset is
// created afresh with one row per hit.
void FillSearchResults(engine::Dataset& results, const std::vector<DocumentHit>& hits,
                       const QString& keyword);

class DocumentBook {
public:
    // The datasets are not owned and must outlive the book.
    DocumentBook(engine::Dataset& documents, engine::Dataset& attachments, int userNum);

    engine::Dataset& documents() { return docs_; }
    engine::Dataset& attachments() { return files_; }

    // Loads the user's documents; a user without any gets the node "新节点" with AddDateTime
    // now, saved. The first document is current. False when the table cannot be read.
    bool open();
    bool isOpen() const { return docs_.active(); }

    // The current document's NodeID; 0 when there is none.
    int currentNodeId();
    // Appends {UserNum, ParentNodeID, Title "新节点"} under the current node (child) or beside
    // it (sibling), posts and saves; the new node is current. ParentNodeID is 0 when the user
    // has no node. False when the table was not written.
    bool addNode(bool child);
    // Writes the current document's content and saves the table; false when not written.
    bool saveContent(const QByteArray& content);
    // Saves DataManage (after a rename or move posted by the tree).
    bool saveDocuments();
    // Deletes the node with `nodeIds` (its branch, as the tree will delete them) in one unit of
    // work: the attachments of every node, then `deleteRows` (the tree's delete), then both
    // tables are saved. False, with nothing changed in the file, when a save failed.
    bool deleteBranch(const QStringList& nodeIds, const std::function<void()>& deleteRows);

    // ---- attachments of a document
    // Loads the user's attachments of the node ("UserNum=" + user + " And DataID=" + node).
    bool loadAttachments(int nodeId);
    // Attaches the file to the node: refused with kAttachmentTooLarge above 204800 bytes, and
    // with kAttachmentWriteFailed when it cannot be read. True when stored.
    bool addAttachment(int nodeId, const QString& path);
    // Writes the attachment's bytes to the file; false when the row is unknown or the file
    // cannot be written completely (nothing is left at `target` then).
    bool writeAttachment(int recordId, const QString& target);
    // "查看": writes the attachment into the user's private folder (created 0700, the file 0600,
    // its stored name stripped of folders) and opens it with the desktop's handler. A failed
    // write shows kAttachmentWriteFailed and opens nothing; when no program opens it, says so
    // and removes the copy. Returns the path written, empty when nothing was opened.
    QString viewAttachment(int recordId);
    // The private folder for the attachments the logged-in user views: "Tmp/" in the data folder
    // and, below it, a folder named by his user number, so that the next user logged in on the
    // same system account never finds them.
    static QString viewFolder();
    // "删除": asks "您确信要删除当前记录吗？", deletes and saves.
    bool deleteAttachment(int recordId);
    // "修改备注": the remark (empty clears it), saved.
    bool setAttachmentRemark(int recordId, const QString& remark);

    // ---- search
    // The documents whose title followed by their plain text contains `keyword` (compared in
    // characters, case-sensitive), in table order; an empty keyword finds nothing.
    std::vector<DocumentHit> search(const QString& keyword);

private:
    bool locateAttachment(int recordId);

    engine::Dataset& docs_;
    engine::Dataset& files_;
    int userNum_;
    NodeTree tree_;
};

// The copies of viewed attachments are gone once their user left: RemoveViewedAttachments
// empties the user's folder (at log-out), RemoveAllViewedAttachments the whole "Tmp/" folder
// (at exit, and at start-up for copies a crash left behind).
void RemoveViewedAttachments(int userNum);
void RemoveAllViewedAttachments();

}  // namespace pelmora::tools

#pragma once
// What the data file's sources share about SQLite: the reason of a failure in words for the user
// and a prepared statement that finalizes itself. Internal to the storage layer.

#include <sqlite3.h>

#include <cerrno>

#include <QString>
#include <string>

#include "base/status.h"
#include "storage/file_faults.h"
#include "storage/table_layout.h"

namespace pelmora::storage::detail {

// The container's layout version (PRAGMA user_version). DO NOT CHANGE: stored in data files.
// 1: each table's whole image in its container row; 2: header part in the container row, rows
// in segments of CDS_Segment; 3: as 2, with segment maps that hold the checksums of the parts;
// 4: as 3, each map's own checksum covering the texts of its container row too; 5: as 4, with
// maps that may store a field of the table apart; 6: as 5, with maps whose segments may hold rows
// deleted since (a file of version 5 is one of version 6 in which none is gone).
inline constexpr int kOldContainerVersion = 1;
inline constexpr int kUnchecksummedContainerVersion = 2;
inline constexpr int kMapOnlyChecksumContainerVersion = 3;
inline constexpr int kRowChecksumContainerVersion = 4;
inline constexpr int kApartContainerVersion = 5;
inline constexpr int kContainerVersion = 6;

// Why SQLite failed, in words for the user. Where the failure came from the file system, the
// operating system's reason (a full disk, a folder that may not be written) is what is said.
inline std::string sqliteReason(sqlite3* db) {
    if (!db) return "内存不足。";
    const int code = sqlite3_errcode(db);
    // SQLite keeps the system's error number of a failed open, read or write only.
    if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN) {
        const int error = sqlite3_system_errno(db);
        switch (error) {
            case ENOSPC:
            case EDQUOT:
            case EACCES:
            case EPERM:
            case EROFS:
            case EIO:
                return FileErrorReason(error) + "。";
            default:
                break;
        }
    }
    switch (code) {
        case SQLITE_FULL:
            return "磁盘已满，数据文件不能再增大。";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return "数据文件或它所在的文件夹不能写入。";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "数据文件正被别的程序使用。";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "数据文件已损坏。";
        case SQLITE_IOERR:
            return "读写磁盘时出错。";
        case SQLITE_NOMEM:
            return "内存不足。";
        default:
            return "数据文件读写出错（错误代码 " + std::to_string(code) + "）。";
    }
}

inline Status ioError(sqlite3* db) { return Status::ioError(sqliteReason(db)); }

// A prepared statement that finalizes itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr);
    }
    Stmt(sqlite3* db, const std::string& sql) : Stmt(db, sql.c_str()) {}
    ~Stmt() { sqlite3_finalize(st_); }
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return st_; }
    void bindText(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const std::string& b) {
        sqlite3_bind_blob64(st_, i, b.data(), b.size(), SQLITE_STATIC);
    }
    void bindInt(int i, int64_t v) { sqlite3_bind_int64(st_, i, v); }
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    int step() { return sqlite3_step(st_); }
    std::string columnBytes(int i) const {
        const void* p = sqlite3_column_blob(st_, i);
        int n = sqlite3_column_bytes(st_, i);
        return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    bool columnIsNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    QString columnText(int i) const {
        const unsigned char* p = sqlite3_column_text(st_, i);
        return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, i))
                 : QString();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int rc_;
};

// The container row's columns that its segment map covers, in the order rowTextsAt reads them
// from a result row.
inline const std::string kRowTextColumns = "FileType, FileVersion, FileTitle, Remark";
inline RowTexts rowTextsAt(const Stmt& st, int first) {
    return RowTexts{st.columnBytes(first), st.columnBytes(first + 1), st.columnBytes(first + 2),
                    st.columnBytes(first + 3)};
}

}  // namespace pelmora::storage::detail

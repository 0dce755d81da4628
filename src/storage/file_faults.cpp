/*
 * Wraps SQLite's default VFS in one of ours, so that creating, writing, syncing or truncating a
 * database file first asks the installed FileFaults for an error number. DataFileVfs builds and
 * registers the wrapper once. faultOpen places the system's file right after a FaultFile header in
 * the block SQLite allocates. Each method in kFaultMethods passes the call on to that file, or
 * returns an SQLite error code when the seam gives a nonzero number. The injected number is left
 * in errno and in a per-thread slot that xGetLastError hands back once.
 */
#include "storage/file_faults.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace pelmora::storage {

namespace {

// A function-local static built on first use, so the faults exist before any database opens;
// InjectedFault reads it on every checked operation.
FileFaults& installedFaults() {
    static FileFaults faults;
    return faults;
}

// The error number of the last fault handed to SQLite, which it asks for right after the failed
// call (xGetLastError).
thread_local int lastInjected = 0;

// The default VFS as found when DataFileVfs first ran; every forwarding function below
// dereferences it, so none may run before that call.
sqlite3_vfs* systemVfs = nullptr;

// An open file of our VFS: our header, followed in the same block by the system VFS's file.
struct FaultFile {
    // Must be the first member, so the sqlite3_file pointer SQLite passes in can be cast to
    // FaultFile.
    sqlite3_file base;
    // Points into the same block, just past this header; DataFileVfs reserves room for it through
    // szOsFile.
    sqlite3_file* real;
    // Heap-allocated in faultOpen only after the system's open has set its methods; faultClose
    // frees it.
    std::string* path;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }
const std::string& pathOf(sqlite3_file* f) { return *reinterpret_cast<FaultFile*>(f)->path; }

// A nonzero fault is also stored in errno and lastInjected, so code reading errno, or SQLite
// asking xGetLastError, sees the injected number just as it would a real failure's.
int injected(FileOperation op, const std::string& path) {
    const int error = InjectedFault(op, path);
    if (error) {
        lastInjected = error;
        errno = error;
    }
    return error;
}

int faultClose(sqlite3_file* f) {
    FaultFile* ff = reinterpret_cast<FaultFile*>(f);
    // The real file is closed only if its open got far enough to set methods; otherwise there is
    // nothing to close.
    const int rc = ff->real->pMethods ? ff->real->pMethods->xClose(ff->real) : SQLITE_OK;
    delete ff->path;
    ff->path = nullptr;
    return rc;
}
// Reads, size, locks, file controls and device queries pass straight through; the seam covers only
// opens that create, writes, truncates and syncs.
int faultRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int faultWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    // ENOSPC or EDQUOT becomes SQLITE_FULL, so SQLite reports a full disk; any other number, such
    // as EACCES, becomes SQLITE_IOERR_WRITE.
    if (const int error = injected(FileOperation::Write, pathOf(f)))
        return error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (injected(FileOperation::Truncate, pathOf(f))) return SQLITE_IOERR_TRUNCATE;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int faultSync(sqlite3_file* f, int flags) {
    if (injected(FileOperation::Sync, pathOf(f))) return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int faultLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int faultUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int faultCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int faultFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int faultSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int faultDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
// The shared-memory and memory-mapping calls exist only in later versions of the methods.
int faultShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (realOf(f)->pMethods->iVersion < 2) return SQLITE_IOERR_SHMMAP;
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int faultShmLock(sqlite3_file* f, int offset, int n, int flags) {
    if (realOf(f)->pMethods->iVersion < 2) return SQLITE_IOERR_SHMLOCK;
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* f) {
    if (realOf(f)->pMethods->iVersion >= 2) realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int faultShmUnmap(sqlite3_file* f, int deleteFlag) {
    if (realOf(f)->pMethods->iVersion < 2) return SQLITE_OK;
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int faultFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // A null pointer with SQLITE_OK tells SQLite to read the page through xRead instead.
    if (realOf(f)->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int faultUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    if (realOf(f)->pMethods->iVersion < 3) return SQLITE_OK;
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// Declares version 3, so SQLite may call the shared-memory and fetch members; each of those checks
// the real file's own version before forwarding.
const sqlite3_io_methods kFaultMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    FaultFile* ff = reinterpret_cast<FaultFile*>(f);
    // Both method pointers are cleared before anything can fail, so an early return leaves
    // base.pMethods null and SQLite will not call xClose on this file.
    ff->base.pMethods = nullptr;
    // The system's file starts right after the header, inside the sizeof(FaultFile) plus system
    // size that szOsFile asks SQLite to allocate.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->real->pMethods = nullptr;
    ff->path = nullptr;
    // A null name, which SQLite passes for a temporary file, becomes an empty path for the seam.
    const std::string path = name ? name : "";
    // A Create fault is checked only when the flags allow creating the file; opening a file
    // without that flag is not failed here.
    if ((flags & SQLITE_OPEN_CREATE) && injected(FileOperation::Create, path)) return SQLITE_CANTOPEN;
    const int rc = systemVfs->xOpen(systemVfs, name, ff->real, flags, outFlags);
    // The system's file must be closed through our methods even when its open failed half way.
    if (ff->real->pMethods) {
        ff->path = new std::string(path);
        ff->base.pMethods = &kFaultMethods;
    }
    return rc;
}
int faultDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return systemVfs->xDelete(systemVfs, name, syncDir);
}
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return systemVfs->xAccess(systemVfs, name, flags, out);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return systemVfs->xFullPathname(systemVfs, name, n, out);
}
void* faultDlOpen(sqlite3_vfs*, const char* name) { return systemVfs->xDlOpen(systemVfs, name); }
void faultDlError(sqlite3_vfs*, int n, char* out) { systemVfs->xDlError(systemVfs, n, out); }
void (*faultDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return systemVfs->xDlSym(systemVfs, handle, symbol);
}
void faultDlClose(sqlite3_vfs*, void* handle) { systemVfs->xDlClose(systemVfs, handle); }
int faultRandomness(sqlite3_vfs*, int n, char* out) { return systemVfs->xRandomness(systemVfs, n, out); }
int faultSleep(sqlite3_vfs*, int micros) { return systemVfs->xSleep(systemVfs, micros); }
int faultCurrentTime(sqlite3_vfs*, double* out) { return systemVfs->xCurrentTime(systemVfs, out); }
int faultGetLastError(sqlite3_vfs*, int n, char* out) {
    // An injected number is handed back once and then cleared, so a later real failure is reported
    // by the system VFS.
    if (lastInjected) {
        const int error = lastInjected;
        lastInjected = 0;
        // Copies at most n-1 bytes of the message and always writes the terminating zero; with n
        // of 1 only the zero is written.
        if (n > 0 && out) std::strncpy(out, std::strerror(error), size_t(n) - 1)[n - 1] = '\0';
        return error;
    }
    return systemVfs->xGetLastError(systemVfs, n, out);
}
int faultCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return systemVfs->xCurrentTimeInt64(systemVfs, out);
}
int faultSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return systemVfs->xSetSystemCall(systemVfs, name, call);
}
sqlite3_syscall_ptr faultGetSystemCall(sqlite3_vfs*, const char* name) {
    return systemVfs->xGetSystemCall(systemVfs, name);
}
const char* faultNextSystemCall(sqlite3_vfs*, const char* name) {
    return systemVfs->xNextSystemCall(systemVfs, name);
}

constexpr const char* kVfsName = "pelmora";

}  // namespace

std::string FileErrorReason(int error) {
    switch (error) {
        case ENOSPC:
            return "磁盘已满";
        case EDQUOT:
            return "磁盘配额已用完";
        case EACCES:
        // Both numbers are shown as a lack of write permission.
        case EPERM:
            return "没有写入权限";
        case EROFS:
            return "磁盘是只读的";
        case EIO:
            return "读写磁盘时出错";
        default:
            return "磁盘可能已满或不能写入";
    }
}

void SetFileFaults(FileFaults faults) { installedFaults() = std::move(faults); }

int InjectedFault(FileOperation op, const std::string& path) {
    const FileFaults& faults = installedFaults();
    // An empty function means no faults, so every operation gets 0.
    return faults ? faults(op, path) : 0;
}

const char* DataFileVfs() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        // A null name asks SQLite for its default VFS; the copy keeps that VFS's members and
        // settings for anything not replaced below.
        systemVfs = sqlite3_vfs_find(nullptr);
        vfs = *systemVfs;
        // Capped by the system's own version, so SQLite never calls a version-3 member that would
        // forward to a system VFS lacking it.
        vfs.iVersion = std::min(systemVfs->iVersion, 3);
        vfs.szOsFile = int(sizeof(FaultFile)) + systemVfs->szOsFile;
        vfs.pNext = nullptr;
        vfs.zName = kVfsName;
        vfs.pAppData = nullptr;
        vfs.xOpen = faultOpen;
        vfs.xDelete = faultDelete;
        vfs.xAccess = faultAccess;
        vfs.xFullPathname = faultFullPathname;
        vfs.xDlOpen = faultDlOpen;
        vfs.xDlError = faultDlError;
        vfs.xDlSym = faultDlSym;
        vfs.xDlClose = faultDlClose;
        vfs.xRandomness = faultRandomness;
        vfs.xSleep = faultSleep;
        vfs.xCurrentTime = faultCurrentTime;
        vfs.xGetLastError = faultGetLastError;
        vfs.xCurrentTimeInt64 = faultCurrentTimeInt64;
        vfs.xSetSystemCall = faultSetSystemCall;
        vfs.xGetSystemCall = faultGetSystemCall;
        vfs.xNextSystemCall = faultNextSystemCall;
        // The 0 registers it without making it the default, so only databases opened with this
        // name use it.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}

}  // namespace pelmora::storage

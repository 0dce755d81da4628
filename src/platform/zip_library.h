#pragma once
// libzip, loaded the first time the program opens or writes a zip archive (a backup, a restore,
// an .xlsx workbook read) rather than at start-up (platform/loaded_library.h). Callers include
// this header instead of linking libzip and make every call through Zip().

#include <zip.h>

#include <QString>

namespace pelmora::platform {

// The entry points of libzip the program calls, with libzip's own signatures.
struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_close) close = nullptr;
    decltype(&::zip_get_num_entries) getNumEntries = nullptr;
    decltype(&::zip_get_name) getName = nullptr;
    decltype(&::zip_name_locate) nameLocate = nullptr;
    decltype(&::zip_stat_init) statInit = nullptr;
    decltype(&::zip_stat_index) statIndex = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_get_error) getError = nullptr;
    decltype(&::zip_file_get_error) fileGetError = nullptr;
    decltype(&::zip_error_code_zip) errorCodeZip = nullptr;
    decltype(&::zip_error_code_system) errorCodeSystem = nullptr;
    decltype(&::zip_source_file) sourceFile = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_file_add) fileAdd = nullptr;
};

// The library file the program loads.
inline constexpr char kZipLibraryFile[] = "libzip.so.4";

// The process's libzip, loaded by the first call from any thread; later calls return the same
// copy. Null when it cannot be loaded, with `error` (when given) set to what the user is told:
// "无法载入压缩组件 libzip.so.4（…），请安装 libzip 后重试". A zip handle exists only once this
// has succeeded, so code holding one may use *Zip(nullptr).
const ZipLibrary* Zip(QString* error);

// Why libzip failed, in Chinese for the user (libzip's own texts are English): the reason of a
// libzip error code ("文件不是压缩包", "压缩数据已损坏"), or the system's reason where the
// failure came from the file system ("磁盘已满").
std::string ZipReason(int zipCode, int systemCode = 0);
// The same for the last failure on an open archive or one of its files; libzip is loaded.
std::string ZipReason(zip_t* archive);
std::string ZipReason(zip_file_t* file);

}  // namespace pelmora::platform

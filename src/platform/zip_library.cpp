/*
 * Loads libzip on demand and turns its error codes into Chinese reasons for the user. LoadZip
 * fills every ZipLibrary entry point through LoadLibraryFor, and Zip hands that loading to
 * LoadedOnce. ZipReason prefers the system's reason for the libzip codes that come from file
 * operations, then falls back to a reason for the libzip code itself. The overloads for an archive
 * or a file read the code pair from libzip's own error record.
 */
#include "platform/zip_library.h"

#include "platform/loaded_library.h"

#include <cerrno>
#include <string>

namespace pelmora::platform {
namespace {

// Null when LoadLibraryFor fails, with `failure` as LoadLibraryFor left it; otherwise every listed
// pointer is set.
std::unique_ptr<ZipLibrary> LoadZip(QString& failure) {
    auto zip = std::make_unique<ZipLibrary>();
    ZipLibrary& z = *zip;
    if (!LoadLibraryFor(QStringLiteral("压缩"), kZipLibraryFile, QStringLiteral("libzip"),
                        {
                            Entry("zip_open", z.open),
                            Entry("zip_discard", z.discard),
                            Entry("zip_close", z.close),
                            Entry("zip_get_num_entries", z.getNumEntries),
                            Entry("zip_get_name", z.getName),
                            Entry("zip_name_locate", z.nameLocate),
                            Entry("zip_stat_init", z.statInit),
                            Entry("zip_stat_index", z.statIndex),
                            Entry("zip_fopen_index", z.fopenIndex),
                            Entry("zip_fread", z.fread),
                            Entry("zip_fclose", z.fclose),
                            Entry("zip_get_error", z.getError),
                            Entry("zip_file_get_error", z.fileGetError),
                            Entry("zip_error_code_zip", z.errorCodeZip),
                            Entry("zip_error_code_system", z.errorCodeSystem),
                            Entry("zip_source_file", z.sourceFile),
                            Entry("zip_source_free", z.sourceFree),
                            Entry("zip_file_add", z.fileAdd),
                        },
                        failure))
        return nullptr;
    return zip;
}

// Unlisted errno values give an empty string, which tells ZipReason to use libzip's own code
// instead.
std::string systemReason(int error) {
    switch (error) {
        case ENOENT:
            return "文件不存在";
        case EACCES:
        case EPERM:
            return "没有读写权限";
        case ENOSPC:
            return "磁盘已满";
        case EDQUOT:
            return "磁盘配额已用完";
        case EROFS:
            return "磁盘是只读的";
        case EIO:
            return "读写磁盘时出错";
        default:
            return {};
    }
}

}  // namespace

const ZipLibrary* Zip(QString* error) { return LoadedOnce<ZipLibrary, &LoadZip>(error); }

// ZIP_ER_WRITE with ENOSPC gives "磁盘已满"; ZIP_ER_WRITE with system code 0 finds no system reason
// and gives "写入文件时出错".
std::string ZipReason(int zipCode, int systemCode) {
    // Only these codes come from a file operation, so only for them does the system code say more
    // than the libzip code.
    switch (zipCode) {
        case ZIP_ER_RENAME:
        case ZIP_ER_CLOSE:
        case ZIP_ER_SEEK:
        case ZIP_ER_READ:
        case ZIP_ER_WRITE:
        case ZIP_ER_OPEN:
        case ZIP_ER_TMPOPEN:
        case ZIP_ER_REMOVE:
        case ZIP_ER_TELL:
            if (std::string system = systemReason(systemCode); !system.empty()) return system;
            break;
        default:
            break;
    }
    switch (zipCode) {
        case ZIP_ER_OK:
            return "没有错误";
        case ZIP_ER_MULTIDISK:
            return "不支持分卷压缩文件";
        case ZIP_ER_RENAME:
            return "无法给临时文件改名";
        case ZIP_ER_CLOSE:
            return "无法关闭压缩文件";
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
        case ZIP_ER_READ:
            return "读取文件时出错";
        case ZIP_ER_WRITE:
            return "写入文件时出错";
        case ZIP_ER_CRC:
            return "校验和不符，数据已损坏";
        case ZIP_ER_NOENT:
            return "文件不存在";
        case ZIP_ER_EXISTS:
            return "文件已存在";
        case ZIP_ER_OPEN:
            return "无法打开文件";
        case ZIP_ER_TMPOPEN:
            return "无法创建临时文件";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "压缩数据已损坏";
        case ZIP_ER_MEMORY:
            return "内存不足";
        case ZIP_ER_COMPNOTSUPP:
            return "不支持这种压缩方法";
        case ZIP_ER_EOF:
            return "文件不完整";
        case ZIP_ER_NOZIP:
            return "文件不是压缩包";
        case ZIP_ER_INCONS:
            return "压缩文件的目录与内容不一致，文件已损坏";
        case ZIP_ER_REMOVE:
            return "无法删除文件";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return "压缩文件有密码保护";
        case ZIP_ER_RDONLY:
            return "压缩文件是只读的";
        default:
            // An unlisted code keeps its number, so 99 reads "压缩组件出错（代码 99）".
            return "压缩组件出错（代码 " + std::to_string(zipCode) + "）";
    }
}

std::string ZipReason(zip_t* archive) {
    // A handle exists only after libzip loaded, so Zip(nullptr) is not null here.
    const ZipLibrary& z = *Zip(nullptr);
    const zip_error_t* error = z.getError(archive);
    return ZipReason(z.errorCodeZip(error), z.errorCodeSystem(error));
}

std::string ZipReason(zip_file_t* file) {
    const ZipLibrary& z = *Zip(nullptr);
    const zip_error_t* error = z.fileGetError(file);
    return ZipReason(z.errorCodeZip(error), z.errorCodeSystem(error));
}

}  // namespace pelmora::platform

#include "platform/zip_library.h"

#include "platform/loaded_library.h"

namespace pelmora::platform {
namespace {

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
                            Entry("zip_strerror", z.strerror),
                            Entry("zip_file_strerror", z.fileStrerror),
                            Entry("zip_error_init_with_code", z.errorInitWithCode),
                            Entry("zip_error_strerror", z.errorStrerror),
                            Entry("zip_error_fini", z.errorFini),
                            Entry("zip_source_file", z.sourceFile),
                            Entry("zip_source_free", z.sourceFree),
                            Entry("zip_file_add", z.fileAdd),
                        },
                        failure))
        return nullptr;
    return zip;
}

}  // namespace

const ZipLibrary* Zip(QString* error) { return LoadedOnce<ZipLibrary, &LoadZip>(error); }

}  // namespace pelmora::platform

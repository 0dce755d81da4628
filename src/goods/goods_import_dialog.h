#pragma once
// The goods import TFm_ImportGoodsFromExcel "导入物品": the shared mapped-import dialog
// (spreadsheets/mapped_import_dialog.h) with the goods field list, its entry column headed
// "本系统物品字段(可重新选择)", importing into the goods window's list (goods_import.h): every
// row or none, blank sheet rows skipped, and after a failure the information "导入出错" with the
// sheet row and the reason.

#include "spreadsheets/mapped_import_dialog.h"

namespace pelmora::goods {

class GoodsBook;

class TFm_ImportGoodsFromExcel final : public spreadsheets::MappedImportDialog {
    Q_OBJECT
public:
    // The book's list must be loaded and outlive the dialog. Call openFile() before showing it.
    explicit TFm_ImportGoodsFromExcel(GoodsBook& book, QWidget* owner = nullptr);
};

// Creates the dialog, reads the file's first row into the map (a warning when the file cannot be
// read; the dialog still opens), shows it modally and frees it. True when rows were imported.
bool ShowGoodsImport(GoodsBook& book, const QString& fileName, QWidget* owner = nullptr);

}  // namespace pelmora::goods

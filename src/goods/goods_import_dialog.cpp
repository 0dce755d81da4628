/*
 * Builds the goods import dialog from the shared mapped-import dialog, using the goods field list,
 * a target over the book's list, and the goods captions. ShowGoodsImport opens the file, runs the
 * dialog modally and reports the outcome.
 */
#include "goods/goods_import_dialog.h"

#include "goods/goods_book.h"
#include "goods/goods_import.h"

namespace pelmora::goods {

namespace {

spreadsheets::MappedImportTexts goodsTexts() {
    spreadsheets::MappedImportTexts texts;
    texts.caption = QStringLiteral("导入物品");
    texts.entryHead = QStringLiteral("本系统物品字段(可重新选择)");
    return texts;
}

}  // namespace

TFm_ImportGoodsFromExcel::TFm_ImportGoodsFromExcel(GoodsBook& book, QWidget* owner)
    : MappedImportDialog(GoodsImportFields(), GoodsImportTarget(book), goodsTexts(), owner) {
    setObjectName(QStringLiteral("Fm_ImportGoodsFromExcel"));
}

bool ShowGoodsImport(GoodsBook& book, const QString& fileName, QWidget* owner) {
    TFm_ImportGoodsFromExcel dialog(book, owner);
    dialog.openFile(fileName);
    dialog.exec();
    // A dialog that was cancelled, or that imported zero rows, gives false.
    return dialog.result() == QDialog::Accepted && dialog.importResult().rowsImported > 0;
}

}  // namespace pelmora::goods

#pragma once
// The general export wizard TFm_ExportToExcel ("导出到Excel"): the user names the file (step 1)
// and ticks the columns of a list (step 2); "完成" writes the ticked columns of every row of the
// caller's dataset through the common export procedure (sheet_export.h).
//
// Step 1: "导出文件保存为:" with an edit box (Edt_FileName) and its browse button
// (Btn_Browse), which opens the save dialog ("Excel文件(*.xlsx)|*.xlsx") proposing the default
// name + ".xlsx"; the path may also be typed. "下一步" (Btn_Next) with an empty box says
// "请先输入要导出的文件名!" and stays; otherwise step 2 shows, "上一步" (Btn_Prior) appears and
// "下一步" reads "完成".
// Step 2: "请选择要输出的字段:" above the check list (CheckListBox1, one unticked item per
// caption, in order), "全部选中" (Btn_SelectAll), "取消选择" (Btn_ClearAll); "上一步" goes back
// with the ticks kept. "完成" without a tick says "请选择要输出的列" and stays; otherwise the
// label (Label_Progress) and gauge (Gauge1) show the progress while the sheet is written: the
// ticked columns in list order, width 12, heads centred in row 1, no title, one row per dataset
// row from row 2 (an empty dataset gives the heads only), each cell typed by its field; then
// the wizard closes and "数据已导出到" + the path is shown. A file that cannot be written gives
// the warning of ExportFailureText and the wizard stays on step 2.
// "取消" (Btn_Cancel) closes the wizard at any time.
//
// A typed or chosen name ending in ".xls", or without extension, is written as ".xlsx"; a name
// typed without folder is written into the user's documents folder.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/dataset.h"
#include "spreadsheets/sheet_export.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelmora::spreadsheets {

// One entry of the wizard's field table.
struct InnerField {
    int InnerFieldNum;         // position in the caller's arrays, from 1
    QString InnerEnFieldName;  // field name in the dataset
    QString InnerFieldName;    // caption: check-list item and column head
};

// Wizards of one kind of list (the ledger's TFm_ExportFinance) derive from it and state what
// their sheet does differently in shapeLayout().
class TFm_ExportToExcel : public QDialog {
    Q_OBJECT
public:
    // fieldNames and captions of equal length (extra entries of the longer one are ignored);
    // the dataset must outlive the wizard. defaultFileName without extension, may be empty.
    TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions,
                      engine::Dataset& dataset, const QString& defaultFileName,
                      QWidget* parent = nullptr);
    ~TFm_ExportToExcel() override;

    const std::vector<InnerField>& fieldTable() const { return fields_; }
    // The file name the browse dialog proposes: the default name + ".xlsx", or empty.
    const QString& proposedFileName() const { return proposedName_; }
    // 1 or 2.
    int currentStep() const;
    // True once "完成" wrote the file.
    bool exported() const { return exported_; }

protected:
    // Called with the sheet of the ticked columns (caption "地址本", width 12, each typed by its
    // field) before it is written; a derived wizard changes the caption or the columns' types.
    virtual void shapeLayout(SheetLayout&) const {}

private:
    void onBrowseClicked();
    void onPriorClicked();
    void onNextClicked();
    void onSelectAllClicked();
    void onClearAllClicked();
    void showStep(int step);
    void runExport();

    std::vector<InnerField> fields_;
    engine::Dataset& dataset_;
    QString proposedName_;
    bool exported_ = false;

    QStackedWidget* pages_;
    QLineEdit* fileNameEdit_;
    QToolButton* browseButton_;
    QListWidget* fieldList_;
    QPushButton* selectAllButton_;
    QPushButton* clearAllButton_;
    QLabel* progressLabel_;
    QProgressBar* progressGauge_;
    QPushButton* priorButton_;
    QPushButton* nextButton_;
    QPushButton* cancelButton_;
};

// Creates the wizard without owner, shows it modally and frees it. True when a file was
// written.
bool ShowExportToExcelWizard(const QStringList& fieldNames, const QStringList& captions,
                             engine::Dataset& dataset, const QString& defaultFileName);

}  // namespace pelmora::spreadsheets

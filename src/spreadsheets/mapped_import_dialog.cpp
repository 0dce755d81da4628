/*
 * Shows a mapped sheet import as a dialog. MapTableModel presents the import's map, one row per
 * sheet column, and EntryDelegate lets each row's entry be picked from the field list's captions.
 * The dialog owns the MappedSheetImport and the target. openFile() loads the sheet and resets the
 * model. The import button runs runImport() with the gauge as progress, then reports and closes.
 * The model keeps a reference to the dialog's import and copies its captions once, when it is
 * built.
 */
#include "spreadsheets/mapped_import_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "ui/form_style.h"
#include "ui/progress_widgets.h"

namespace pelmora::spreadsheets {

namespace {

// Column index of the chosen entry; the delegate, data() and setData() all key on it, so it must
// be the column where data() returns row.InnerFieldNum for EditRole.
constexpr int kEntryColumn = 2;

// The entry column: every row is drawn as a drop-down with its button; a real drop-down is made
// only while a row is edited, and a choice goes into the model at once.
class EntryDelegate final : public QStyledItemDelegate {
public:
    EntryDelegate(const MapTableModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    // Paints a combo-box look, frame and button included, straight into the cell, so no widget
    // exists per row; State_Enabled is forced so every row looks live, and the text is the caption
    // that data() gives for DisplayRole.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.state = option.state | QStyle::State_Enabled;
        box.palette = option.palette;
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.editable = false;
        box.frame = true;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        // The combo's item index equals the entry number, because captions() lists entry 0 first
        // in field-list order; setEditorData and setModelData rely on this.
        combo->addItems(model_.captions());
        // Committing on activated writes the choice to the model as soon as it is picked, without
        // waiting for the editor to close; commitData is non-const, hence the cast.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { Q_EMIT const_cast<EntryDelegate*>(this)->commitData(combo); });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // A value outside the caption range is refused by MapTableModel::setData, which returns
        // false and leaves the map as it was.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    const MapTableModel& model_;
};

}  // namespace

MapTableModel::MapTableModel(MappedSheetImport& import, const MappedImportTexts& texts,
                             QObject* parent)
    : QAbstractTableModel(parent),
      import_(import),
      heads_{texts.numberHead, texts.sheetHead, texts.entryHead} {
    for (const ImportField& f : import_.fields()) captions_ << f.InnerFieldName;
}

void MapTableModel::reload() {
    // An empty reset makes attached views drop all rows and ask rowCount() and data() again, since
    // opening a file can change the map's size and every row at once.
    beginResetModel();
    endResetModel();
}

int MapTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(import_.map().size());
}

int MapTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant MapTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MapRow& row = import_.map()[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0:
                return QString::number(index.row() + 1);
            case 1:
                return row.OutFieldName;
            default:
                // The default branch serves the entry column and shows the caption of the entry
                // number rather than the number itself.
                return import_.captionOf(row.InnerFieldNum);
        }
    }
    if (role == Qt::EditRole && index.column() == kEntryColumn) return row.InnerFieldNum;
    return {};
}

bool MapTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kEntryColumn || role != Qt::EditRole) return false;
    bool ok = false;
    const int entry = value.toInt(&ok);
    // With four captions (entry 0 and entries 1 to 3), only 0 to 3 are accepted; a non-numeric or
    // out-of-range value returns false and the map is untouched.
    if (!ok || entry < 0 || entry >= captions_.size()) return false;
    // Model rows start at 0 but setEntry is called with row + 1, so grid row 0 sets sheet column
    // 1.
    import_.setEntry(index.row() + 1, entry);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags MapTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0) return Qt::ItemIsEnabled;
    if (index.column() == 1) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant MapTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < heads_.size())
        return heads_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

MappedImportDialog::MappedImportDialog(std::vector<ImportField> fields, ImportTarget target,
                                       const MappedImportTexts& texts, QWidget* parent)
    : QDialog(parent),
      import_(std::move(fields)),
      target_(std::move(target)),
      mapModel_(new MapTableModel(import_, texts, this)),
      noteLabel_(new QLabel(kBackupNote, this)),
      mapGrid_(new QTableView(this)),
      gauge_(new QProgressBar(this)),
      extraArea_(new QVBoxLayout),
      importButton_(new QPushButton(QStringLiteral("导入"), this)),
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)) {
    setWindowTitle(texts.caption);
    setFont(ui::FormFont());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    noteLabel_->setObjectName(QStringLiteral("Label1"));
    noteLabel_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    noteLabel_->setWordWrap(true);

    mapGrid_->setObjectName(QStringLiteral("Grid_Map"));
    mapGrid_->setModel(mapModel_);
    mapGrid_->setItemDelegateForColumn(kEntryColumn, new EntryDelegate(*mapModel_, mapGrid_));
    mapGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mapGrid_->verticalHeader()->hide();
    // Rows of one height: the view then never measures them, however many columns the sheet has.
    mapGrid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mapGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    mapGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    mapGrid_->setColumnWidth(0, 48);
    mapGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mapGrid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setTextVisible(true);
    gauge_->setValue(0);

    importButton_->setObjectName(QStringLiteral("Btn_Import"));
    cancelButton_->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(importButton_, &QPushButton::clicked, this, &MappedImportDialog::onImportClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel_);
    layout->addWidget(mapGrid_, 1);
    layout->addWidget(gauge_);
    layout->addLayout(extraArea_);
    layout->addLayout(buttons);
    resize(520, 400);
}

MappedImportDialog::~MappedImportDialog() = default;

bool MappedImportDialog::openFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status read = import_.open(path);
    // The model is reset even after a failed read, so the grid shows whatever map the import holds
    // then.
    mapModel_->reload();
    // The cursor is restored before the warning, so the message box does not appear with the
    // hourglass.
    QApplication::restoreOverrideCursor();
    if (!read) {
        platform::prompter().warning(ReadFailureText(path, read));
        return false;
    }
    return true;
}

ImportResult MappedImportDialog::runImport(ui::ProgressSink& progress) { return import_.run(target_, progress); }

void MappedImportDialog::onImportClicked() {
    // Both buttons stay disabled while the import runs, so neither a second import nor a cancel
    // can start partway through.
    importButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    {
        // The sink lives only inside this block, so it is destroyed before any message box is
        // shown.
        ui::LabelGaugeSink progress(nullptr, gauge_);
        result_ = runImport(progress);
    }
    // The sink hides the gauge when it ends, so the gauge is shown again here with its last value.
    gauge_->show();
    importButton_->setEnabled(true);
    cancelButton_->setEnabled(true);
    if (!result_.ok()) {
        platform::prompter().information(ImportFailureText(result_));
        // A failed import closes as Rejected; importResult() still holds the failure for the
        // caller.
        reject();
        return;
    }
    if (const QString summary = ImportSummaryText(result_); !summary.isEmpty())
        platform::prompter().information(summary);
    // The handler runs before accept(), while the dialog is still open.
    if (onImported_) onImported_(result_);
    accept();
}

}  // namespace pelmora::spreadsheets

#include "ledger/balance_detail_windows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/ledger_book.h"
#include "ledger/line_items.h"
#include "platform/seams.h"
#include "spreadsheets/sheet_export.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/busy_cursor.h"
#include "ui/controls/date_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {

const QString kItemMoneyFormat = QStringLiteral(",0.00;-,0.00");
const QString kTotalCaption = QStringLiteral("合计：");

QToolButton* tool(QToolBar* bar, const char* name, const QString& text) {
    return ui::AddNamedToolButton(bar, name, text);
}

}  // namespace

// ---------------------------------------------------------------- the items of one entry

TFm_BalanceDetail::TFm_BalanceDetail(int entryId, double entryAmount, engine::Dataset* ledgerView, QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags),
      entryId_(entryId),
      entryAmount_(entryAmount),
      ledgerView_(ledgerView),
      source_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_BalanceDetail"));
    setWindowTitle(QStringLiteral("收支详细"));
    setFont(ui::FormFont());
    items_.addCalculatedField("RecID", engine::FieldType::Integer);
    items_.setOnCalcFields([](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    // A new item belongs to the entry shown; left untouched, it is dropped.
    items_.setOnNewRecord(
        [this](engine::Dataset& ds) { ds.field("BalanceID").setAsInteger(entryId_); });

    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    connect(tool(bar, "TB_Add", QStringLiteral(" 添加(&A) ")), &QToolButton::clicked, this, &TFm_BalanceDetail::addItem);
    connect(tool(bar, "TB_Delete", QStringLiteral("删除(&D)")), &QToolButton::clicked, this,
            &TFm_BalanceDetail::deleteItem);
    connect(tool(bar, "TB_Prior", QStringLiteral("上一条(&P)")), &QToolButton::clicked, this, [this] { moveToEntry(-1); });
    connect(tool(bar, "TB_Next", QStringLiteral("下一条(&N)")), &QToolButton::clicked, this, [this] { moveToEntry(1); });
    connect(tool(bar, "TB_Set", QStringLiteral("设置(&S)")), &QToolButton::clicked, this,
            [this] { ShowBalanceDetailSettings(this); });
    connect(tool(bar, "TB_Exit", QStringLiteral("退出(&X)")), &QToolButton::clicked, this, &QDialog::reject);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(source_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40)->setReadOnly(true);
    grid_->addColumn(QStringLiteral("ItemName"), QStringLiteral("标题"), 160)->setFooterText(kTotalCaption);
    grid_->addColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70)->setFooterSum({});
    grid_->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), 80);
    ui::GridColumn* money = grid_->addColumn(QStringLiteral("Money"), QStringLiteral("金额"), 90);
    money->setDisplayFormat(kItemMoneyFormat);
    money->setFooterSum(kItemMoneyFormat);
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
    grid_->setEditable(true);
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);
    // In the grid, Insert appends an item and Ctrl+Delete deletes the current one (after the
    // question).
    for (auto [keys, slot] :
         {std::pair{QKeySequence(Qt::Key_Insert), &TFm_BalanceDetail::addItem},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_Delete), &TFm_BalanceDetail::deleteItem}}) {
        auto* shortcut = new QShortcut(keys, grid_);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    }

    statusLine_ = ui::Named(new QLabel(this), "StatusBar1");
    statusLine_->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(grid_, 1);
    layout->addWidget(statusLine_);
    resize(640, 360);

    connect(source_, &ui::DataSource::stateChanged, this, &TFm_BalanceDetail::onStateChanged);
    connect(source_, &ui::DataSource::fieldChanged, this, &TFm_BalanceDetail::onFieldChanged);
    for (auto signal : {&ui::DataSource::rowInserted, &ui::DataSource::rowRemoved, &ui::DataSource::rowChanged})
        connect(source_, signal, this, &TFm_BalanceDetail::updateStatus);
    connect(source_, &ui::DataSource::dataSetChanged, this, &TFm_BalanceDetail::updateStatus);
    showEntry(entryId, entryAmount);
}

TFm_BalanceDetail::~TFm_BalanceDetail() {
    grid_->setDataSource(nullptr);
    source_->setDataSet(nullptr);
}

void TFm_BalanceDetail::showEntry(int entryId, double amount) {
    entryId_ = entryId;
    entryAmount_ = amount;
    items_.disableControls();
    ui::ShowTable(items_, kBalanceDetailTable, QStringLiteral("BalanceID=%1").arg(entryId));
    items_.enableControls();
    if (source_->dataSet() != &items_) source_->setDataSet(&items_);
    updateStatus();
}

void TFm_BalanceDetail::addItem() {
    if (!items_.active() || !postPending()) return;
    items_.append();
    // The new row is shown at the end of the grid, its 标题 ready to be typed.
    grid_->editCurrentCell(grid_->columnByField(QStringLiteral("ItemName")));
}

void TFm_BalanceDetail::deleteItem() {
    if (!items_.active()) return;
    if (items_.state() == engine::Dataset::State::Insert && unsavedNewItem_) {
        // A new item whose save failed is given up, after the same question, without another try.
        if (platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？")))
            items_.cancel();
        updateStatus();
        return;
    }
    if (!postPending()) return;
    // A failed delete was told and left the item shown as stored: there is nothing more to do.
    (void)ui::DeleteCurrentAndSave(items_, kBalanceDetailTable, true);
    updateStatus();
}

bool TFm_BalanceDetail::postPending() {
    // A command that cannot go on while the item is not stored says so, however often it failed.
    failureReported_ = false;
    const int failures = failedSaves_;
    grid_->commitEditor();
    const auto state = items_.state();
    if (failedSaves_ == failures &&
        (state == engine::Dataset::State::Edit || state == engine::Dataset::State::Insert)) {
        // A row added and left untouched is dropped; anything typed is posted (and saved).
        if (items_.modified())
            items_.post();
        else
            items_.cancel();
    }
    reopenUnsavedItem();
    return failedSaves_ == failures;
}

void TFm_BalanceDetail::onStateChanged() {
    if (items_.state() != engine::Dataset::State::Insert) unsavedNewItem_ = false;
    if (saving_ || !items_.active() || items_.state() != engine::Dataset::State::Browse) return;
    if (!items_.hasChanges()) {
        // Nothing to store: an item whose save failed, if any, was given up.
        failureReported_ = false;
        return;
    }
    saving_ = true;
    UnsavedItem typed{{}, grid_->editedColumn()};
    for (int f = 0; f < items_.dataFieldCount(); ++f)
        typed.fields.push_back(items_.fieldAt(f).value());
    // A retry of the failure the user was told of fails without another message.
    const bool saved = failureReported_ ? storage::WriteTable(items_, kBalanceDetailTable).isOk()
                                        : ui::SaveTable(items_, kBalanceDetailTable);
    failureReported_ = !saved;
    if (!saved) {
        // The item that could not be stored leaves the dataset, so that no later save takes it
        // along unseen, and comes back as being edited once the post that brought it here is
        // over: the next post tries again.
        ++failedSaves_;
        storage::DiscardUnsaved(items_, kBalanceDetailTable);
        unsavedItem_ = std::move(typed);
        QMetaObject::invokeMethod(this, &TFm_BalanceDetail::reopenUnsavedItem,
                                  Qt::QueuedConnection);
    }
    saving_ = false;
    updateStatus();
}

void TFm_BalanceDetail::reopenUnsavedItem() {
    if (!unsavedItem_ || !items_.active()) return;
    const UnsavedItem unsaved = std::move(*unsavedItem_);
    const std::vector<engine::Value>& typed = unsaved.fields;
    unsavedItem_.reset();
    items_.postOrDrop();
    const int fId = items_.fieldIndex("RecordID");
    // A stored item is edited again; a new one is added again and numbered when it is posted.
    if (typed[size_t(fId)].isInt() && items_.locate("RecordID", typed[size_t(fId)])) {
        items_.edit();
    } else {
        items_.append();
        unsavedNewItem_ = true;
    }
    saving_ = true;  // the typed 金额 stands as it was, whatever 数量 and 单价 make
    for (int f = 0; f < items_.dataFieldCount(); ++f)
        if (f != fId && !(items_.fieldAt(f).value() == typed[size_t(f)]))
            items_.fieldAt(f).setValue(typed[size_t(f)]);
    saving_ = false;
    updateStatus();
    // The failed save closed the editor of the cell the user had gone on to (Tab): it is open
    // again, so typing goes on where it was.
    if (unsaved.editedColumn) grid_->editCurrentCell(unsaved.editedColumn);
}

void TFm_BalanceDetail::onFieldChanged(int field) {
    if (saving_) return;
    if (field != items_.fieldIndex("Amount") && field != items_.fieldIndex("Price")) return;
    const std::optional<double> money =
        ItemMoneyOf(items_.field("Amount").asFloat(), items_.field("Price").asFloat());
    if (money) items_.field("Money").setAsCurrency(*money);
}

void TFm_BalanceDetail::updateStatus() {
    double sum = 0;
    if (items_.active()) {
        const int fMoney = items_.fieldIndex("Money");
        for (int r = 0; r < items_.recordCount(); ++r) {
            const engine::Value v = items_.valueAt(r, fMoney);
            if (v.isFloat()) sum += v.floatValue();
            else if (v.isInt()) sum += double(v.intValue());
        }
    }
    addUp_ = ItemsAddUp(sum, entryAmount_);
    statusLine_->setText(EntryAmountText(entryAmount_));
    statusLine_->setStyleSheet(addUp_ ? QStringLiteral("color: #008000;") : QStringLiteral("color: #FF0000;"));
}

void TFm_BalanceDetail::moveToEntry(int step) {
    if (!ledgerView_ || !ledgerView_->active() || ledgerView_->isEmpty()) return;
    ui::BusyCursor busy;
    // An item that could not be stored keeps the window on its entry.
    if (!postPending()) return;
    const DetailMoveStyle style = ReadDetailMoveStyle();
    // The entry being left keeps its flag in step with its items.
    UpdateHasDetailFlag(entryId_);
    // The view was loaded before this window changed any items: entries shown here count as
    // they are now.
    flagsSeen_[entryId_] = items_.recordCount() > 0;
    const int fDetail = ledgerView_->fieldIndex("HasDetail"), fId = ledgerView_->fieldIndex("RecordID");
    std::vector<bool> hasItems;
    for (int r = 0; r < ledgerView_->recordCount(); ++r) {
        const engine::Value id = ledgerView_->valueAt(r, fId);
        const auto seen = id.isInt() ? flagsSeen_.find(int(id.intValue())) : flagsSeen_.end();
        const engine::Value v = ledgerView_->valueAt(r, fDetail);
        hasItems.push_back(seen != flagsSeen_.end() ? seen->second : v.isInt() && v.intValue() == 1);
    }
    const std::optional<int> target = DetailMoveTarget(hasItems, ledgerView_->recNo() - 1, step, style);
    if (!target) return;
    ledgerView_->setRecNo(*target + 1);
    showEntry(ledgerView_->field("RecordID").asInteger(), ledgerView_->field("Money").asFloat());
}

void TFm_BalanceDetail::done(int result) {
    // Closing stores an item being edited first. While that fails (reported), the window stays
    // open with the item as typed, to be stored by the next try or given up with 删除: closing
    // never drops what the user typed.
    if (!postPending()) return;
    UpdateHasDetailFlag(entryId_);
    QDialog::done(result);
}

void ShowBalanceDetail(int entryId, double entryAmount, engine::Dataset* ledgerView, QWidget* parent) {
    TFm_BalanceDetail window(entryId, entryAmount, ledgerView, parent);
    window.exec();
}

// ---------------------------------------------------------------- settings

TFm_BalanceDetailSet::TFm_BalanceDetailSet(QWidget* parent) : QDialog(parent, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_BalanceDetailSet"));
    setWindowTitle(QStringLiteral("收支详细设置"));
    setFont(ui::FormFont());
    auto* group = ui::Named(new QGroupBox(QStringLiteral("上(下)一条转到"), this), "GroupBox1");
    everyEntry_ = ui::Named(new QRadioButton(QStringLiteral("上(下)一条收支记录"), group), "RB_EveryEntry");
    entriesWithItems_ = ui::Named(new QRadioButton(QStringLiteral("上(下)一条有详细记录的收支"), group), "RB_WithItems");
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(everyEntry_);
    inGroup->addWidget(entriesWithItems_);
    (ReadDetailMoveStyle() == DetailMoveStyle::EntriesWithItems ? entriesWithItems_ : everyEntry_)->setChecked(true);
    QPushButton* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    QPushButton* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, [this] {
        WriteDetailMoveStyle(entriesWithItems_->isChecked() ? DetailMoveStyle::EntriesWithItems
                                                            : DetailMoveStyle::EveryEntry);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ShowBalanceDetailSettings(QWidget* parent) {
    TFm_BalanceDetailSet dialog(parent);
    dialog.exec();
}

// ---------------------------------------------------------------- all items

TFm_AllBalanceDetail::TFm_AllBalanceDetail(int userNum, QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags), userNum_(userNum), source_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AllBalanceDetail"));
    setWindowTitle(QStringLiteral("全部收支详细"));
    setFont(ui::FormFont());
    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    connect(tool(bar, "TB_Export", QStringLiteral("导出(&E)")), &QToolButton::clicked, this,
            &TFm_AllBalanceDetail::exportList);
    connect(tool(bar, "TB_Exit", QStringLiteral("退出(&X)")), &QToolButton::clicked, this, &QDialog::reject);

    auto* panel = ui::Named(new QWidget(this), "Panel1");
    beginDateEdit_ = ui::Named(new ui::DateEdit(panel), "DE_Begin");
    endDateEdit_ = ui::Named(new ui::DateEdit(panel), "DE_End");
    QPushButton* search = ui::NamedButton(panel, "Btn_Search", QStringLiteral("检索"));
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("入帐日期从"), panel));
    row->addWidget(beginDateEdit_);
    row->addWidget(new QLabel(QStringLiteral("到"), panel));
    row->addWidget(endDateEdit_);
    row->addWidget(search);
    row->addStretch();
    connect(search, &QPushButton::clicked, this, &TFm_AllBalanceDetail::rebuild);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(source_);
    grid_->addColumn(QStringLiteral("RowNo"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("BalanceTitle"), QStringLiteral("收支说明"), 160);
    grid_->addColumn(QStringLiteral("BalanceDate"), QStringLiteral("收支时间"), 80);
    grid_->addColumn(QStringLiteral("ItemName"), QStringLiteral("标题"), 140)->setFooterText(kTotalCaption);
    grid_->addColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70);
    grid_->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), 80);
    ui::GridColumn* money = grid_->addColumn(QStringLiteral("Money"), QStringLiteral("金额"), 90);
    money->setDisplayFormat(kItemMoneyFormat);
    money->setFooterSum(kItemMoneyFormat);
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(grid_, 1);
    resize(760, 420);
    rebuild();
}

TFm_AllBalanceDetail::~TFm_AllBalanceDetail() {
    grid_->setDataSource(nullptr);
    source_->setDataSet(nullptr);
}

void TFm_AllBalanceDetail::rebuild() {
    BuildAllLineItems(list_, userNum_, beginDateEdit_->isBlank() ? QDate() : beginDateEdit_->date(),
                      endDateEdit_->isBlank() ? QDate() : endDateEdit_->date());
    source_->setDataSet(nullptr);
    source_->setDataSet(&list_);
}

void TFm_AllBalanceDetail::exportList() {
    spreadsheets::ExportFileDialog dialog;
    dialog.proposedName = QStringLiteral("收支详细");
    spreadsheets::ShowDirectExport(list_, LineItemSheet(), dialog);
}

void ShowAllBalanceDetails(QWidget* parent) {
    TFm_AllBalanceDetail window(appState().CurrentUserNum, parent);
    window.exec();
}

}  // namespace pelmora::ledger

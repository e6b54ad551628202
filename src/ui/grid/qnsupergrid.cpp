/*
 * Implements the grid view over a data set model. It installs its own title and indicator headers,
 * keeps the columns in step with the open data set's fields, and syncs the view's current row with
 * the data set's cursor in both directions. It also applies colour schemes by rebuilding the
 * gradient images and repainting. setModel wires the model's signals to modelWasReset,
 * followDataSetCursor and announceRowCount, then calls modelWasReset once so a new model is
 * handled like a reset one. The followingCursor_ flag stops the two-way cursor sync from feeding
 * back into itself, and eventFilter watches the corner button and the title header's viewport.
 */
#include "ui/grid/qnsupergrid.h"
#include "db/dataset.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qncellpainter.h"
#include "ui/grid/qnheaders.h"
#include "ui/grid/qnrowloader.h"
#include "ui/prompter.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>

namespace movaro {

namespace {

// The indicator images, 6 x 11, black where the rows say X.
QImage indicatorImage(const std::array<const char*, 11>& rows)
{
    // A transparent ARGB image means only the 'X' pixels cover the indicator background; each row
    // string is read for six characters.
    QImage img(6, 11, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 6; ++x)
            if (rows[size_t(y)][x] == 'X')
                img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

} // namespace

// Built once, on the first call, in a function-local static shared by every grid; the array order
// matches the values indicatorFor returns.
const std::array<QImage, 5>& TQnSuperGrid::indicatorImages()
{
    static const std::array<QImage, 5> images = {
        // the current record
        indicatorImage({"X.....", "XX....", "XXX...", "XXXX..", "XXXXX.", "XXXXXX", "XXXXX.", "XXXX..", "XXX...",
                        "XX....", "X....."}),
        // edit state
        indicatorImage({"XX..XX", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..",
                        "..XX..", "XX..XX"}),
        // insert state
        indicatorImage({"......", "......", "......", ".X..X.", "..XX..", "XXXXXX", "..XX..", ".X..X.", "......",
                        "......", "......"}),
        // a multi-selected row that is not current
        indicatorImage({"......", "......", "......", "..XX..", ".XXXX.", ".XXXX.", ".XXXX.", "..XX..", "......",
                        "......", "......"}),
        // the current record, multi-selected
        indicatorImage({"X.....", "XX....", ".XX...", "..XX..", "XX.XX.", "XX..XX", "XX.XX.", "..XX..", ".XX...",
                        "XX....", "X....."}),
    };
    return images;
}

TQnSuperGrid::TQnSuperGrid(QWidget* parent) : QTableView(parent)
{
    // Both headers must exist before they are installed, and columns_ is created after them
    // because it is built on the title header.
    titleHeader_ = new TQnTitleHeader(this);
    indicatorHeader_ = new TQnIndicatorHeader(this);
    setHorizontalHeader(titleHeader_);
    setVerticalHeader(indicatorHeader_);
    columns_ = new TQnColumns(titleHeader_, this);
    setItemDelegate(new TQnCellDelegate(this));
    // The grid's own outline is grey; the view's lines between cells match it.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #808080; }"));
    // Disabling the corner button turns off the base view's select-all, but the button is still
    // looked up and filtered so this grid paints it and opens the title menu from it; corner_
    // stays null if no button is found, and every later use checks it.
    setCornerButtonEnabled(false);
    if ((corner_ = findChild<QAbstractButton*>()))
        corner_->installEventFilter(this);
    // Presses and double-clicks on the titles pass through eventFilter before the header itself
    // handles them.
    titleHeader_->viewport()->installEventFilter(this);
    // Called after the headers exist, because setOptions also sets the title header's
    // clickability.
    setOptions(dgEditing | dgRowSelect | dgTitleClick);

    connect(titleHeader_, &QHeaderView::sectionClicked, this, [this](int section) {
        // A click reaches TitleClick only while dgTitleClick is set; bySection maps the logical
        // section to its column object.
        if (options_ & dgTitleClick)
            TitleClick(columns_->bySection(section));
    });
    // A double-click on a title's edge fits that column too, by this grid's rule.
    disconnect(titleHeader_, &QHeaderView::sectionHandleDoubleClicked, nullptr, nullptr);

    // Scheme 1 is stored and applied at once, so the fonts and gradient images exist before the
    // first paint.
    FActiveCellFontColor = FSelectedCellFontColor = fontColor_;
    FActiveColorShemeGrid = 1;
    SetActiveColorShemeGrid();
}

TQnSuperGrid::~TQnSuperGrid()
{
    // The loader is disconnected before it is cancelled, so nothing it emits while stopping
    // reaches the grid being destroyed; loader_ reads as null if the loader is already gone.
    if (loader_) {
        loader_->disconnect(this);
        loader_->cancel();
    }
}

// ------------------------------------------------------------------ data

void TQnSuperGrid::setModel(QAbstractItemModel* model)
{
    // Every connection from the old model to this grid is removed, so its resets and cursor moves
    // stop arriving here.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    if (loader_)
        loader_->cancel();
    QTableView::setModel(model);
    // model_ is null for any model that is not a DataSetModel, which leaves columns, sorting and
    // cursor sync inactive.
    model_ = qobject_cast<DataSetModel*>(model);
    // Forgetting the column key and the columns lets modelWasReset below start from nothing and
    // build columns for the new data set.
    columnFields_.clear();
    columnsForOpenDataSet_ = false;
    columns_->clear();
    lastSortColumn_ = nullptr;
    lastSortType_ = stNone;
    appliedOrder_.clear();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &TQnSuperGrid::modelWasReset);
        // Caption changes in the model are copied into the matching TColumn titles, and the title
        // header is repainted to show them.
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
            if (o != Qt::Horizontal || !model_)
                return;
            for (int s = first; s <= last; ++s)
                if (TColumn* c = columns_->bySection(s))
                    c->Title.Caption = model_->headerData(s, Qt::Horizontal).toString();
            titleHeader_->viewport()->update();
        });
    }
    // Only a DataSetModel has the cursor and total-count signals.
    if (model_)
        connect(model_, &DataSetModel::currentRowChanged, this, &TQnSuperGrid::followDataSetCursor);
    if (model_)
        connect(model_, &DataSetModel::totalRowCountChanged, this, &TQnSuperGrid::announceRowCount);
    if (model) {
        // Rows arriving or going change the count text too.
        connect(model, &QAbstractItemModel::rowsInserted, this, &TQnSuperGrid::announceRowCount);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TQnSuperGrid::announceRowCount);
    }
    // Handles the new model as just reset: columns, current row and count text.
    modelWasReset();
}

// Null when there is no model or the model is not a DataSetModel.
db::DataSet* TQnSuperGrid::dataSet() const { return model_ ? model_->dataSet() : nullptr; }

bool TQnSuperGrid::checkDBPrerequisites() const
{
    const db::DataSet* ds = dataSet();
    return ds && ds->active();
}

void TQnSuperGrid::modelWasReset()
{
    // Runs after every reset of the model, refilters and re-sorts included.
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active()) {
        // A closed data set drops its columns and the order this grid gave it: a
        // query reopened with an order would read every row before showing one.
        if (ds && !appliedOrder_.isEmpty() && ds->indexFieldNames() == appliedOrder_)
            ds->setIndexFieldNames(QString());
        // The applied order is forgotten only while the data set is closed, and the index field
        // names are cleared only if they still equal what this grid set.
        appliedOrder_.clear();
        if (loader_)
            loader_->cancel();
    }
    rebuildColumnsIfNeeded();
    // Moves the view to the data set's cursor after the reset has invalidated the view's current
    // index.
    if (ds && ds->active())
        followDataSetCursor(ds->currentIndex());
    indicatorHeader_->updateGeometry();
    updateGeometries();
    announceRowCount();
}

// A total that is not above the rows held, such as -1 or an equal count, is taken as unknown and
// gives the '+' form.
QString TQnSuperGrid::rowCountText() const
{
    const db::DataSet* ds = dataSet();
    if (!ds || !ds->active())
        return {};
    // A default-constructed QLocale formats with the application's default locale, including its
    // digit grouping.
    const QLocale locale;
    QString text = locale.toString(ds->recordCount());
    if (!ds->canFetchMore())
        return text;
    const qint64 total = model_ ? model_->totalRowCount() : -1;
    return total > ds->recordCount() ? text + QStringLiteral(" / ") + locale.toString(total) : text + QLatin1Char('+');
}

// The signal fires only when the text changes, so repeated resets or row signals with the same
// count stay silent.
void TQnSuperGrid::announceRowCount()
{
    const QString text = rowCountText();
    if (text == lastRowCountText_)
        return;
    lastRowCountText_ = text;
    emit rowCountChanged(text);
}

void TQnSuperGrid::rebuildColumnsIfNeeded()
{
    db::DataSet* ds = dataSet();
    const bool open = ds && ds->active();
    // Each field is keyed as name, a 0x1F separator and the numeric type, so a field that keeps
    // its name but changes type still forces a rebuild.
    QStringList fields;
    if (open)
        for (const db::FieldDef& f : ds->fields())
            fields << f.name + QLatin1Char('\x1f') + QString::number(f.type);
    // Refiltering or re-sorting resets the model too; the columns (their widths,
    // order and visibility) stay as long as the data set shows the same fields.
    if (open == columnsForOpenDataSet_ && fields == columnFields_ && columns_->Count() == (open ? fields.size() : 0))
        return;
    // From here the columns are rebuilt, and the new key is stored so the next reset with the same
    // fields returns early.
    columnFields_ = fields;
    columnsForOpenDataSet_ = open;
    QList<TQnColumns::FieldInfo> infos;
    if (open)
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const db::FieldDef& f = ds->fields()[i];
            // The caption comes from the model's header data, so a title the model renamed is
            // kept.
            infos << TQnColumns::FieldInfo{f.name, model_->headerData(i, Qt::Horizontal).toString(),
                                           db::isNumericType(f.type)};
        }
    columns_->rebuild(infos, font(), titleFont_);
    // New columns take the grid's current fonts and colours.
    applyColumnLook();
    // The sort arrow never points at a column that is gone.
    lastSortColumn_ = nullptr;
    lastSortType_ = stNone;
    // Starting widths are estimated in characters: 4 for booleans, the field size capped at 30 for
    // sized text, 19 for date/time and 12 otherwise. Column i is taken as field i. For a text
    // field of size 50 with an average character width of 7, the width is 7 * 30 + 8 = 218 px,
    // unless the title plus 16 px is wider.
    if (open) {
        const QFontMetrics fm(font());
        for (int i = 0; i < columns_->Count(); ++i) {
            const db::FieldDef& f = ds->fields()[i];
            const int chars = f.type == db::ftBoolean ? 4
                              : db::isTextType(f.type) && f.size > 0 ? std::min(f.size, 30)
                              : db::isDateTimeType(f.type) ? 19 : 12;
            const int title = QFontMetrics(titleFont_).horizontalAdvance(columns_->bySection(i)->Title.Caption) + 16;
            columns_->bySection(i)->setWidth(std::max(title, fm.averageCharWidth() * chars + 8));
        }
    }
}

void TQnSuperGrid::applyColumnLook()
{
    // Copies the grid and title fonts and colours into every column; it runs after a rebuild and
    // after any font change.
    for (int i = 0; i < columns_->Count(); ++i) {
        TColumn* c = columns_->bySection(i);
        c->Font = font();
        c->FontColor = fontColor_;
        c->Title.Font = titleFont_;
        c->Title.FontColor = titleFontColor_;
    }
}

void TQnSuperGrid::followDataSetCursor(int row)
{
    // Rows outside the model are ignored, as are calls made while a sync is already running.
    if (followingCursor_ || !model() || row < 0 || row >= model()->rowCount())
        return;
    followingCursor_ = true;
    const QModelIndex cur = currentIndex();
    // The column is kept as it is; with no current index, the leftmost visible column is used, and
    // an empty header's -1 becomes column 0.
    const int col = cur.isValid() ? cur.column() : std::max(horizontalHeader()->logicalIndexAt(0), 0);
    if (!cur.isValid() || cur.row() != row)
        setCurrentIndex(model()->index(row, col));
    followingCursor_ = false;
}

void TQnSuperGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // This is the reverse direction: a row change made in the view moves the data set's cursor. A
    // change of column only does not touch the data set, and the guard keeps the cursor signal
    // this causes from moving the view again.
    if (!followingCursor_ && model_ && current.isValid() && current.row() != previous.row()) {
        followingCursor_ = true;
        model_->setCurrentRow(current.row());
        followingCursor_ = false;
    }
    // The indicator follows the current row.
    if (previous.row() != current.row())
        indicatorHeader_->viewport()->update();
}

void TQnSuperGrid::setOptions(TDBGridOptions o)
{
    // Every flag is replaced, so a caller that wants to add one must OR it into Options(). Each
    // flag maps to one view setting: rows or items, extended or single selection, edit triggers,
    // and clickable titles.
    options_ = o;
    setSelectionBehavior(o & dgRowSelect ? SelectRows : SelectItems);
    setSelectionMode(o & dgMultiSelect ? ExtendedSelection : SingleSelection);
    setEditTriggers(o & dgEditing ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
    titleHeader_->setSectionsClickable(o & dgTitleClick);
}

// Always false without dgMultiSelect.
bool TQnSuperGrid::isMultiSelectedRow(int row) const
{
    if (!(options_ & dgMultiSelect) || !selectionModel() || !model() || row < 0
        || !selectionModel()->isRowSelected(row, QModelIndex()))
        return false;
    // A plain click selects the row it makes current; that row alone is just the
    // current record, not a multi-selection.
    if (row != currentIndex().row())
        return true;
    // The current row counts only when the selection spans more than one row: the current row plus
    // one other gives heights 1 + 1 = 2, which returns true.
    int rows = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if ((rows += r.height()) > 1)
            return true;
    return false;
}

int TQnSuperGrid::indicatorFor(int row) const
{
    const db::DataSet* ds = dataSet();
    if (!ds || !ds->active())
        return -1;
    // Compares with the data set's cursor, not the view's current index.
    const bool isCurrent = row == ds->currentIndex();
    const bool multi = isMultiSelectedRow(row);
    if (!isCurrent && !multi)
        return -1;
    // In Edit or Insert state, the current row and every multi-selected row all show the edit or
    // insert image. In Browse, a multi-selected current row gives 4, another multi-selected row
    // gives 3, and a plain current row gives 0.
    switch (ds->state()) {
    case db::DataSet::State::Edit: return 1;
    case db::DataSet::State::Insert: return 2;
    case db::DataSet::State::Browse: return multi ? (isCurrent ? 4 : 3) : 0;
    default: return 0;
    }
}

void TQnSuperGrid::setShowNullMarker(bool on)
{
    showNullMarker_ = on;
    // Only the cells show the marker, so only the viewport is repainted.
    viewport()->update();
}

QRect TQnSuperGrid::titleRect(int column) const
{
    // `column` is a position in Columns(); an unknown position gives an empty QRect.
    const TColumn* c = columns_->Items(column);
    if (!c)
        return {};
    // The section's position is relative to the header viewport, so horizontal scrolling is
    // already included.
    const int x = titleHeader_->sectionViewportPosition(c->section());
    return QRect(titleHeader_->geometry().x() + x, titleHeader_->geometry().y(), c->Width(), titleHeader_->height());
}

// ------------------------------------------------------------------ fonts and schemes

void TQnSuperGrid::setGridFont(const QFont& f, TColor color)
{
    // The view's own font serves as the cell font.
    setFont(f);
    fontColor_ = color;
    applyFonts();
}

void TQnSuperGrid::setTitleFont(const QFont& f, TColor color)
{
    titleFont_ = f;
    titleFontColor_ = color;
    applyFonts();
}

void TQnSuperGrid::applyFonts()
{
    titleHeader_->setFont(titleFont_);
    // Row height is the font height plus 4, both as default and as minimum, so rows cannot be
    // dragged below the text; a 13 px font gives 17 px rows.
    indicatorHeader_->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    indicatorHeader_->setMinimumSectionSize(QFontMetrics(font()).height() + 4);
    applyColumnLook();
    titleHeader_->updateGeometry();
    updateGeometries();
}

// Each setter copies one scheme entry, applies its font to the cells and titles with the default
// colour, and resets the corner dot to blue. The gradients are rebuilt only by
// SetActiveColorShemeGrid.
void TQnSuperGrid::SetStyleColor_White() { scheme_ = *colorScheme(0); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }
void TQnSuperGrid::SetStyleColor_Orig() { scheme_ = *colorScheme(1); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }
void TQnSuperGrid::SetStyleColor_Yellow() { scheme_ = *colorScheme(2); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }
void TQnSuperGrid::SetStyleColor_Blue() { scheme_ = *colorScheme(3); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }
void TQnSuperGrid::SetStyleColor_Light() { scheme_ = *colorScheme(4); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }
void TQnSuperGrid::SetStyleColor_Red() { scheme_ = *colorScheme(5); setGridFont(schemeFont()); setTitleFont(schemeFont()); FAutoWidthAllColor = clBlue; }

void TQnSuperGrid::setActiveColorShemeIndex(int index)
{
    FActiveColorShemeGrid = index;
    SetActiveColorShemeGrid();
}

void TQnSuperGrid::SetActiveColorShemeGrid()
{
    // An index outside 0..5 leaves scheme_ unchanged, but the gradients are still rebuilt and
    // everything is repainted.
    switch (FActiveColorShemeGrid) {
    case 0: SetStyleColor_White(); break;
    case 1: SetStyleColor_Orig(); break;
    case 2: SetStyleColor_Yellow(); break;
    case 3: SetStyleColor_Blue(); break;
    case 4: SetStyleColor_Light(); break;
    case 5: SetStyleColor_Red(); break;
    default: break;
    }
    produceTitleGradient();
    produceActiveGradient();
    produceSelectedGradient();
    produceAltRow1Gradient();
    produceAltRow2Gradient();
    viewport()->update();
    titleHeader_->viewport()->update();
    indicatorHeader_->viewport()->update();
    if (corner_)
        corner_->update();
}

// Each image depends on one part of scheme_ and must be rebuilt whenever that part changes, as
// SetTitleColorSteps does.
void TQnSuperGrid::produceTitleGradient() { grBmpTitle_ = drawVerticalGradient(scheme_.title); }
void TQnSuperGrid::produceActiveGradient() { grBmpActive_ = drawVerticalGradient(scheme_.active); }
void TQnSuperGrid::produceSelectedGradient() { grBmpSelected_ = drawVerticalGradient(scheme_.selected); }
void TQnSuperGrid::produceAltRow1Gradient() { grBmpAlt1_ = drawVerticalGradient(scheme_.altRow1); }
void TQnSuperGrid::produceAltRow2Gradient() { grBmpAlt2_ = drawVerticalGradient(scheme_.altRow2); }

// ------------------------------------------------------------------ properties

void TQnSuperGrid::showMessage(const QString& text)
{
    // The message box title is the window's title, or the application's display name when that is
    // empty.
    QString title = window() ? window()->windowTitle() : QString();
    if (title.isEmpty())
        title = QApplication::applicationDisplayName();
    prompter().information(this, title, text);
}

void TQnSuperGrid::SetTitleColorSteps(int value)
{
    // Out-of-range values only show a message; the steps and the image stay as they were.
    if (value < 1 || value > 50) {
        showMessage(QStringLiteral("Value should be between 1 and 50"));
        return;
    }
    scheme_.title.steps = value;
    produceTitleGradient();
    titleHeader_->viewport()->update();
}

void TQnSuperGrid::SetSortArrowColor(TColor value)
{
    FSortArrowColor = value;
    titleHeader_->viewport()->update();
}

void TQnSuperGrid::SetAutoWidthAllColor(TColor value)
{
    FAutoWidthAllColor = value;
    if (corner_)
        corner_->update();
}

void TQnSuperGrid::SetAutoWidthMin(int value)
{
    if (value < 0) {
        showMessage(QStringLiteral("Value should be greater equal to zero."));
        return;
    }
    // A bound of 0 skips the cross-check: with a max of 200, a min of 250 is refused, but with a
    // max of 0 any non-negative min is accepted.
    if (value != 0 && FAutoWidthMax != 0 && value > FAutoWidthMax) {
        showMessage(QStringLiteral("Value should be less than auto with max value."));
        return;
    }
    FAutoWidthMin = value;
}

void TQnSuperGrid::SetAutoWidthMax(int value)
{
    if (value < 0) {
        showMessage(QStringLiteral("Value should be greater equal to zero."));
        return;
    }
    // A max of 0 is always accepted; any other max must not be below the min.
    if (value != 0 && value < FAutoWidthMin) {
        showMessage(QStringLiteral("Value should be greater than auto with min value."));
        return;
    }
    FAutoWidthMax = value;
}

// ------------------------------------------------------------------ events

void TQnSuperGrid::paintCorner(QWidget* corner)
{
    QPainter p(corner);
    const QRect r = corner->rect();
    // While no data set is open, the corner is filled like a plain button, with no dot and no
    // gradient.
    if (!checkDBPrerequisites()) {
        p.fillRect(r, corner->palette().button());
        return;
    }
    stretchGradient(&p, r, grBmpTitle_);
    drawRaisedEdge(&p, r);
    // The dot that opens the title menu, over a grey shadow.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(toQColor(clGray));
    p.setPen(toQColor(clGray));
    p.drawEllipse(QRect(1, 4, 5, 5));
    p.setBrush(toQColor(FAutoWidthAllColor));
    p.setPen(toQColor(FAutoWidthAllColor));
    p.drawEllipse(QRect(3, 3, 5, 5));
}

bool TQnSuperGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == corner_ && e->type() == QEvent::Paint) {
        paintCorner(corner_);
        // The paint event is consumed, so the button's own drawing never runs.
        return true;
    }
    if (watched == corner_ && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Any press on the corner is consumed, but only the left button opens the title menu,
        // which is rebuilt before each showing.
        if (me->button() == Qt::LeftButton) {
            buildPopUpMenu();
            pmTitlePopupMenu()->popup(me->globalPosition().toPoint());
        }
        return true;
    }
    if (watched == titleHeader_->viewport()) {
        if (e->type() == QEvent::MouseButtonPress)
            dblClicked = false;  // a fresh click is never the second of a pair
        else if (e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton)
                DblClick(me->position().toPoint(), true);
            return true;
        }
    }
    return QTableView::eventFilter(watched, e);
}

void TQnSuperGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base handler runs first, so a double-click can still open the editor; the fit then uses
    // viewport coordinates.
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        DblClick(e->position().toPoint(), false);
}

} // namespace movaro

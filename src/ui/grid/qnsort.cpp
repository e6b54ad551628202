// Sorting by a title click and fitting columns to their contents.
#include "db/dataset.h"
#include "ui/grid/datasetmodel.h"
#include "db/dberror.h"
#include "db/query.h"
#include "ui/grid/qnheaders.h"
#include "ui/grid/qnrowloader.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/prompter.h"
#include <QApplication>
#include <QScrollBar>
#include <exception>

namespace movaro {

void TQnSuperGrid::TitleClick(TColumn* column)
{
    emit titleClicked(column);
    if (dblClicked) {
        dblClicked = false;
        return;
    }
    if (!column || !FAllowSort || !checkDBPrerequisites() || loader_)
        return;
    // Queries sort on the client; other data sets (a memory table) keep their order.
    auto* q = dynamic_cast<db::Query*>(dataSet());
    if (!q)
        return;
    const TSortType type = (column == lastSortColumn_ && lastSortType_ == stAsc) ? stDesc : stAsc;
    if (!q->canFetchMore()) {
        applySort(column, type);
        return;
    }
    // An order over part of the rows would be a lie: the rest comes first, with
    // progress and a way out, and the sort happens when every row is here.
    loader_ = new TQnRowLoader(q, this);
    QPointer<TColumn> target = column;
    connect(loader_, &TQnRowLoader::finished, this, [this, target, type](bool complete, const QString& error) {
        loader_->deleteLater();
        loader_ = nullptr;
        if (!error.isEmpty()) {
            prompter().error(this, window()->windowTitle(), error);
        } else if (complete && target && checkDBPrerequisites()) {
            applySort(target, type);
            return;
        }
        emit sortDone();
    });
    loader_->start();
}

void TQnSuperGrid::applySort(TColumn* column, TSortType type)
{
    db::DataSet* ds = dataSet();
    const QString names = column->FieldName + (type == stDesc ? QStringLiteral(":D") : QString());
    const int left = horizontalScrollBar()->value();
    try {
        ds->setIndexFieldNames(names);
        appliedOrder_ = names;
        lastSortColumn_ = column;
        lastSortType_ = type;
    } catch (const db::DbError& e) {
        prompter().error(this, window()->windowTitle(), e.text());
    } catch (const std::exception& e) {
        prompter().error(this, window()->windowTitle(), QString::fromLocal8Bit(e.what()));
    }
    horizontalScrollBar()->setValue(left);
    if (ds->currentIndex() >= 0)
        scrollTo(model()->index(ds->currentIndex(), std::max(currentIndex().column(), 0)));
    titleHeader_->viewport()->update();
    emit sortDone();
}

void TQnSuperGrid::DblClick(const QPoint& viewportPos, bool onTitleRow)
{
    if (!checkDBPrerequisites())
        return;
    int section = titleHeader_->logicalIndexAt(viewportPos.x());
    // On the edge between two titles (where the mouse resizes a column) the pair of
    // clicks means the column left of the edge.
    if (onTitleRow && section >= 0 && viewportPos.x() - titleHeader_->sectionViewportPosition(section) < 4) {
        for (int v = titleHeader_->visualIndex(section) - 1; v >= 0; --v)
            if (!titleHeader_->isSectionHidden(titleHeader_->logicalIndex(v))) {
                section = titleHeader_->logicalIndex(v);
                break;
            }
    }
    TColumn* c = columns_->bySection(section);
    if (!c)
        return;
    const int left = horizontalScrollBar()->value();
    if (c->Visible())
        autoFitColumn(c->Index(), true);
    horizontalScrollBar()->setValue(left);
    // Only a pair of clicks on a title makes a second title click to swallow.
    if (onTitleRow)
        dblClicked = true;
}

void TQnSuperGrid::autoFitColumn(int ix, bool canDisableControls)
{
    (void)canDisableControls;  // measuring reads rows by position: the cursor never moves
    if (!checkDBPrerequisites())
        return;
    TColumn* c = columns_->Items(ix);
    if (!c)
        return;
    int width = QFontMetrics(c->Title.Font).horizontalAdvance(c->Title.Caption) + 11;
    // Only the rows in memory are measured: fitting a column must not read a
    // million rows from the server on the window's thread.
    db::DataSet* ds = dataSet();
    const int field = c->Field();
    if (field >= 0 && field < ds->fieldCount()) {
        const QFontMetrics fm(c->Font);
        // A text no wider than its length in wide glyphs cannot widen the column.
        const int widestGlyph = 2 * std::max(fm.maxWidth(), 1);  // twice: glyphs from fallback fonts
        const bool isBool = ds->fields()[field].type == db::ftBoolean;
        const int rows = model_->rowCount();
        const int nullWidth = showNullMarker_ ? QFontMetrics([&] { QFont f = c->Font; f.setItalic(true); return f; }())
                                                    .horizontalAdvance(QStringLiteral("NULL")) : 0;
        for (int r = 0; r < rows; ++r) {
            int w;
            if (isBool)
                w = 13;
            else if (ds->valueAt(r, field).isNull())
                w = nullWidth;
            else {
                // What the cell shows: a long value's beginning, a binary value's size.
                const QString text = model_->data(model_->index(r, c->section()), Qt::DisplayRole).toString();
                if (qint64(text.size()) * widestGlyph <= width)
                    continue;
                w = 0;
                for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
                    w = std::max(w, fm.horizontalAdvance(line.toString()));
            }
            width = std::max(width, w);
        }
    }
    width += 5;
    if (FAutoWidthMin != 0)
        width = std::max(FAutoWidthMin, width);
    if (FAutoWidthMax != 0)
        width = std::min(FAutoWidthMax, width);
    c->setWidth(width);
}

void TQnSuperGrid::autoFitAll()
{
    if (!checkDBPrerequisites())
        return;
    try {
        for (int i = 0; i < columns_->Count(); ++i) {
            if (!checkDBPrerequisites())
                return;
            if (TColumn* c = columns_->Items(i); c && c->Visible())
                autoFitColumn(i, true);
            // Repaint between columns; clicks wait until the fitting is done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // Columns fitted so far keep their widths.
    }
}

} // namespace movaro

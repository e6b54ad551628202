#pragma once
// TQnSuperGrid: the program's data grid over a data set model. On top of a table
// view it paints titles, the indicator column and data cells with gradients of one
// of six colour schemes, sorts a query when a title is clicked, fits columns to
// their contents and keeps the filter builder's condition rows between openings.
#include "ui/filter/grdfilterstruct.h"
#include "ui/grid/qncolorscheme.h"
#include "ui/grid/qncolumns.h"
#include "ui/grid/qnrowloader.h"
#include <QImage>
#include <QPointer>
#include <QTableView>
#include <array>
#include <optional>

#include <QMenu>
class QAction;

namespace movaro::db { class DataSet; }

namespace movaro {

class DataSetModel;
class TQnTitleHeader;
class TQnIndicatorHeader;


enum TSortType { stNone = 0, stAsc = 1, stDesc = 2 };

enum TDBGridOption {
    dgEditing = 0x1,      // cells can be edited
    dgRowSelect = 0x2,    // the whole current row is in the selected state
    dgMultiSelect = 0x4,  // several rows can be selected
    dgTitleClick = 0x8,   // a click on a title is reported (and sorts)
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)

class TQnSuperGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool AllowSort READ AllowSort WRITE SetAllowSort)
    Q_PROPERTY(int AutoWidthMin READ AutoWidthMin WRITE SetAutoWidthMin)
    Q_PROPERTY(int AutoWidthMax READ AutoWidthMax WRITE SetAutoWidthMax)
    Q_PROPERTY(uint SortArrowColor READ SortArrowColor WRITE SetSortArrowColor)
    Q_PROPERTY(int TitleColorSteps READ TitleColorSteps WRITE SetTitleColorSteps)
    Q_PROPERTY(uint AutoWidthAllColor READ AutoWidthAllColor WRITE SetAutoWidthAllColor)
public:
    explicit TQnSuperGrid(QWidget* parent = nullptr);
    ~TQnSuperGrid() override;

    // -- data
    // The grid shows a DataSetModel; any other model is shown plainly (no columns,
    // no sorting), as is a model without an open data set.
    void setModel(QAbstractItemModel* model) override;
    DataSetModel* dataSetModel() const { return model_; }
    db::DataSet* dataSet() const;
    // True when the grid has a data set model whose data set is open: everything
    // that touches data does nothing otherwise.
    bool checkDBPrerequisites() const;

    TQnColumns& Columns() { return *columns_; }
    const TQnColumns& Columns() const { return *columns_; }
    TDBGridOptions Options() const { return options_; }
    void setOptions(TDBGridOptions o);

    // Grid font (data cells) and title font, with their colours.
    QFont Font() const { return font(); }
    QFont TitleFont() const { return titleFont_; }
    TColor FontColor() const { return fontColor_; }
    TColor TitleFontColor() const { return titleFontColor_; }
    void setGridFont(const QFont& f, TColor color = clWindowText);
    void setTitleFont(const QFont& f, TColor color = clWindowText);

    // -- published properties (messages through the prompter)
    bool AllowSort() const { return FAllowSort; }
    void SetAllowSort(bool value) { FAllowSort = value; }
    int AutoWidthMin() const { return FAutoWidthMin; }
    void SetAutoWidthMin(int value);
    int AutoWidthMax() const { return FAutoWidthMax; }
    void SetAutoWidthMax(int value);
    TColor SortArrowColor() const { return FSortArrowColor; }
    void SetSortArrowColor(TColor value);
    int TitleColorSteps() const { return scheme_.title.steps; }
    void SetTitleColorSteps(int value);
    TColor AutoWidthAllColor() const { return FAutoWidthAllColor; }
    void SetAutoWidthAllColor(TColor value);

    // -- colour schemes
    int ActiveColorShemeGrid() const { return FActiveColorShemeGrid; }
    // Stores the index and applies it (what the filter builder's colour page does).
    void setActiveColorShemeIndex(int index);
    // Applies the scheme of the stored index (0..5; any other applies nothing),
    // rebuilds the five gradient images and repaints.
    void SetActiveColorShemeGrid();
    void SetStyleColor_White();
    void SetStyleColor_Orig();
    void SetStyleColor_Yellow();
    void SetStyleColor_Blue();
    void SetStyleColor_Light();
    void SetStyleColor_Red();
    // The gradients the scheme setters wrote (parameters of the five images).
    const TQnColorScheme& colorParameters() const { return scheme_; }
    void produceTitleGradient();
    void produceActiveGradient();
    void produceSelectedGradient();
    void produceAltRow1Gradient();
    void produceAltRow2Gradient();
    const QImage& grBmpTitle() const { return grBmpTitle_; }
    const QImage& grBmpActive() const { return grBmpActive_; }
    const QImage& grBmpSelected() const { return grBmpSelected_; }
    const QImage& grBmpAlt1() const { return grBmpAlt1_; }
    const QImage& grBmpAlt2() const { return grBmpAlt2_; }
    TColor ActiveCellFontColor() const { return FActiveCellFontColor; }
    TColor SelectedCellFontColor() const { return FSelectedCellFontColor; }

    // The five indicator images: 0 current record, 1 edit, 2 insert,
    // 3 multi-selected row, 4 current and multi-selected.
    static const std::array<QImage, 5>& indicatorImages();
    // -1 for no image; else which image the indicator of view row `row` shows.
    int indicatorFor(int row) const;
    bool isMultiSelectedRow(int row) const;

    // -- sorting and auto-fit
    TColumn* lastSortColumn() const { return lastSortColumn_; }
    TSortType lastSortType() const { return lastSortType_; }
    // A click on a column's title: sorts a query by that column, ascending first,
    // then alternating. A query with rows still on the server loads them first,
    // with a progress box that can cancel the sort.
    void TitleClick(TColumn* column);
    // A double-click at grid position `pos` fits the column under it; one on the
    // title row also swallows the title click the pair's second click makes.
    void DblClick(const QPoint& viewportPos, bool onTitleRow);
    void autoFitColumn(int ix, bool canDisableControls = true);
    void autoFitAll();
    // The loading that a sort is waiting for; nullptr when none is running.
    TQnRowLoader* rowLoader() const { return loader_; }

    TGrdFilterStruct& GrdFilterStruct() { return GrdFilterStruct_; }
    // Opens the filter builder on `page` (TfmQnGrdFilter::Page) with the data set's
    // filter and this grid's condition rows, and takes its colour scheme when it
    // was confirmed. Returns the dialog's result.
    int showFilterDialog(int page = 0);
    // "Zrušiť Filter": every condition row and the data set's filter go.
    void removeFilter();

    // Whether NULL values show a dimmed marker (else they look like empty text).
    bool showNullMarker() const { return showNullMarker_; }
    void setShowNullMarker(bool on);

    // The rows the grid holds: "1,250 / 5,000" while more wait on the server and
    // their total is known, "1,250+" while it is not, "5,000" once every row is here.
    QString rowCountText() const;

    // The rectangle of a title cell (`column` position) in grid coordinates.
    QRect titleRect(int column) const;

    // -- the two context menus, quick filters and the clipboard
    // The title menu (left click on the corner cell) and the cell menu (right click
    // on a data cell); rebuilt at every opening, owned by the grid's parent.
    QMenu* pmTitlePopupMenu() const { return pmTitlePopupMenu_; }
    QMenu* pmCellPopupMenu() const { return pmCellPopupMenu_; }
    void buildPopUpMenu();
    // `ClickCol` counts the indicator column as 0; `aValue` is the cell's text.
    void buildPopUpMenuCell(int ClickCol, int ClickRow, const QString& aFieldName, const QString& aValue);
    void MenuItem1Click(QAction* Sender);
    void CellMenuItem1Click(QAction* Sender);
    void setFind(int aIndexPage = 0);
    // Quick filter: `aHint` is "<grid column>|<value text>"; any earlier filter goes.
    void setFilter(const QString& aOperator, const QString& aHint);
    // The same with the cell's own value (nullopt for NULL), as the cell menu calls it.
    void setFilterValue(const QString& aOperator, int gridColumn, const std::optional<QString>& value);
    void setCopyCell(const QString& aValue);
    // Opens the filter builder on a page: 0 conditions, 1 columns, 2 colours, 3 export.
    void setFilterAll(int aIndexPage);
    void removeFilterAll();
    // "Počet riadkov": rows still on the server are counted by the engine when the
    // statement reads one table, else fetched with a progress box; the current row stays.
    void viewRecordCount();
    // The text of a cell as the menus and the clipboard take it (NULL is empty).
    QString cellText(int field) const;

signals:
    // A title was clicked (before any sorting), like the base grid's title event.
    void titleClicked(TColumn* column);
    // A sort finished (or was cancelled, failed or refused): the arrow shows the state.
    void sortDone();
    // The number of rows held changed (rowCountText()).
    void rowCountChanged(const QString& text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TQnTitleHeader;
    friend class TQnIndicatorHeader;
    friend class TQnCellDelegate;

    void modelWasReset();
    void rebuildColumnsIfNeeded();
    void followDataSetCursor(int row);
    void applySort(TColumn* column, TSortType type);
    void applyFonts();
    void applyColumnLook();
    void showMessage(const QString& text);
    void announceRowCount();
    void paintCorner(QWidget* corner);

    DataSetModel* model_ = nullptr;
    TQnColumns* columns_;
    TQnTitleHeader* titleHeader_;
    TQnIndicatorHeader* indicatorHeader_;
    QWidget* corner_ = nullptr;
    TDBGridOptions options_;

    int FAutoWidthMin = 0;
    int FAutoWidthMax = 0;
    bool FAllowSort = true;
    bool dblClicked = false;
    QPointer<TColumn> lastSortColumn_;
    TSortType lastSortType_ = stNone;
    QString appliedOrder_;  // the index field names this grid gave its data set
    TColor FSortArrowColor = clBlue;
    TColor FAutoWidthAllColor = clBlue;
    TColor FActiveCellFontColor = clWindowText;
    TColor FSelectedCellFontColor = clWindowText;
    TQnColorScheme scheme_;
    QImage grBmpTitle_, grBmpActive_, grBmpSelected_, grBmpAlt1_, grBmpAlt2_;
    int FActiveColorShemeGrid = 1;
    QFont titleFont_;
    TColor fontColor_ = clWindowText;
    TColor titleFontColor_ = clWindowText;
    bool showNullMarker_ = true;
    TGrdFilterStruct GrdFilterStruct_;
    QPointer<TQnRowLoader> loader_;
    // Fields of the data set the columns were made for, and whether it was open.
    QStringList columnFields_;
    bool columnsForOpenDataSet_ = false;
    bool followingCursor_ = false;
    QString lastRowCountText_;
    QPointer<QMenu> pmTitlePopupMenu_;
    QPointer<QMenu> pmCellPopupMenu_;
    // The cell the cell menu was built for: its value decides NULL and quoting.
    std::optional<QString> cellMenuValue_;
    bool counting_ = false;
};

} // namespace movaro

Q_DECLARE_OPERATORS_FOR_FLAGS(movaro::TDBGridOptions)

/*
 * Lists a form's named child objects and reads or writes their caption and hint according to
 * widget kind, and reaches the columns of table views backed by a data set model. collect walks
 * the object tree depth first, lists named objects other than those named "qt_…", and does not
 * enter separate windows, except menus. The caption getter and setter test kinds in the same
 * order, so a read and a later write reach the same property. A grid is resolved through any chain
 * of proxy models down to a DataSetModel.
 */
#include "ui/lang/formcomponents.h"
#include "ui/grid/datasetmodel.h"
#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace movaro {

namespace {

void collect(QObject* parent, QList<QObject*>& out)
{
    QObjectList children = parent->children();
    if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
        // Showing a page raises it to the end of the children: take the pages in
        // their own order, so the order does not depend on the page shown.
        QObjectList pages;
        for (int i = 0; i < stack->count(); ++i)
            pages << stack->widget(i);
        for (QObject* c : children)
            if (!pages.contains(c))
                pages << c;
        children = pages;
    }
    // Each listed object comes before its descendants, and unnamed objects are still searched for
    // named children.
    for (QObject* child : children) {
        // Popup menus are windows too, yet they belong to the form, so they are still walked.
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() && !qobject_cast<QMenu*>(w))
            continue;  // another window: its components are its own
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out << child;
        collect(child, out);
    }
}

// The tab widget whose page `w` is, with the page's index; null when it is none.
QTabWidget* tabOf(QObject* o, int* index)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return nullptr;
    // A tab page's parent is the tab widget's internal stacked widget, whose parent is the
    // QTabWidget; `index` is written only when all three links hold.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack)
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    const int i = tabs->indexOf(w);
    if (i < 0)
        return nullptr;
    *index = i;
    return tabs;
}

DataSetModel* dataSetModelOf(QObject* grid, QAbstractItemModel** viewModel = nullptr)
{
    auto* view = qobject_cast<QAbstractItemView*>(grid);
    if (!view)
        return nullptr;
    QAbstractItemModel* m = view->model();
    if (viewModel)
        *viewModel = m;
    // Every proxy layer is unwrapped; `viewModel` still receives the view's own top model.
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    return qobject_cast<DataSetModel*>(m);
}

} // namespace

QList<QObject*> formComponents(QWidget* form)
{
    QList<QObject*> out;
    if (form)
        collect(form, out);
    return out;
}

QObject* findFormComponent(QWidget* form, const QString& name)
{
    // The form is walked again on every call; matching ignores case, and with duplicate names the
    // first in walk order wins.
    for (QObject* o : formComponents(form))
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

QString componentTag(QObject* c)
{
    int tab = -1;
    // Order matters: menus and actions come first, and a tab page is tagged TTabSheet whatever its
    // widget kind; any other kind gets an empty tag.
    if (qobject_cast<QAction*>(c) || qobject_cast<QMenu*>(c))
        return QStringLiteral("TMenuItem");
    if (qobject_cast<QLabel*>(c))
        return QStringLiteral("TLabel");
    if (tabOf(c, &tab))
        return QStringLiteral("TTabSheet");
    // Tool buttons carry the speed-button rows; push buttons (OK, Cancel) are not
    // collected, like the dialog buttons of the forms the tables were made from.
    if (qobject_cast<QToolButton*>(c))
        return QStringLiteral("TSpeedButton");
    if (qobject_cast<QGroupBox*>(c))
        return QStringLiteral("TGroupBox");
    if (qobject_cast<QCheckBox*>(c))
        return QStringLiteral("TCheckBox");
    if (qobject_cast<QRadioButton*>(c))
        return QStringLiteral("TRadioButton");
    return {};
}

QString componentCaption(QObject* c)
{
    int tab = -1;
    if (auto* a = qobject_cast<QAction*>(c))
        return a->isSeparator() ? QStringLiteral("-") : a->text();
    if (auto* m = qobject_cast<QMenu*>(c))
        return m->title();
    if (QTabWidget* tabs = tabOf(c, &tab))
        return tabs->tabText(tab);
    // QAbstractButton also covers tool buttons, check boxes and radio buttons.
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(c))
        return g->title();
    // Only windows fall back to their window title; anything else has no caption.
    if (auto* w = qobject_cast<QWidget*>(c); w && w->isWindow())
        return w->windowTitle();
    return {};
}

void setComponentCaption(QObject* c, const QString& text)
{
    int tab = -1;
    if (auto* a = qobject_cast<QAction*>(c))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(c))
        m->setTitle(text);
    else if (QTabWidget* tabs = tabOf(c, &tab))
        tabs->setTabText(tab, text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(c))
        g->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(c); w && w->isWindow())
        w->setWindowTitle(text);
}

QString componentHint(QObject* c)
{
    if (auto* a = qobject_cast<QAction*>(c))
        return a->toolTip() == a->iconText() ? QString() : a->toolTip();  // Qt falls back to the text
    if (auto* w = qobject_cast<QWidget*>(c))
        return w->toolTip();
    return {};
}

void setComponentHint(QObject* c, const QString& text)
{
    if (auto* a = qobject_cast<QAction*>(c))
        a->setToolTip(text);
    else if (auto* w = qobject_cast<QWidget*>(c))
        w->setToolTip(text);
}

void setHeaderPanelCaption(QObject* c, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(text);
        return;
    }
    // Without a label of its own, the first QLabel found anywhere beneath the object takes the
    // text.
    if (auto* l = c->findChild<QLabel*>())
        l->setText(text);
}

bool isPlainDataGrid(QObject* c)
{
    // Only an exact QTableView counts, not a subclass such as TQnSuperGrid, and it must reach a
    // DataSetModel.
    return c->metaObject() == &QTableView::staticMetaObject && dataSetModelOf(c);
}

QList<GridColumn> gridColumns(QObject* grid)
{
    QList<GridColumn> cols;
    QAbstractItemModel* viewModel = nullptr;
    DataSetModel* m = dataSetModelOf(grid, &viewModel);
    if (!m || !m->dataSet())
        return cols;
    const db::FieldDefs& fields = m->dataSet()->fields();
    // Stops at the smaller of the model's column count and the field count.
    for (int c = 0; c < m->columnCount() && c < fields.size(); ++c)
        cols << GridColumn{c, fields[c].name, m->headerData(c, Qt::Horizontal).toString()};
    return cols;
}

void setGridColumnTitle(QObject* grid, int column, const QString& title)
{
    // Does nothing for a grid that does not reach a DataSetModel.
    if (DataSetModel* m = dataSetModelOf(grid))
        m->setColumnTitle(column, title);
}

} // namespace movaro

#pragma once
// A Qt form seen the way the language table names it: its named components
// (widgets, actions, menus) in creation order, their kinds as type tags, and the
// text each kind carries.
#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace movaro {

// Named objects of the form, depth first in creation order. Objects inside
// another window owned by the form (a dialog, the language editor) are not the
// form's; its menus are. Qt's own helpers ("qt_" names) and unnamed objects are
// left out.
QList<QObject*> formComponents(QWidget* form);

// The first component whose objectName equals `name` without regard to letter case.
QObject* findFormComponent(QWidget* form, const QString& name);

// The tag a component is collected under ("TMenuItem" for actions and menus,
// "TLabel", "TTabSheet" for tab pages, "TSpeedButton" for tool buttons,
// "TGroupBox", "TCheckBox", "TRadioButton"), or empty text for a kind that is not
// collected (push buttons, editors, lists, panels). Plain data grids are collected column by column
// (gridColumns) and have no tag here.
QString componentTag(QObject* component);

// The caption of a component: a form's title, an action's or a button's text, a
// menu's or a group box's title, a tab page's tab text, a label's text.
QString componentCaption(QObject* component);
void setComponentCaption(QObject* component, const QString& text);

// The tooltip (a tool button's hint).
QString componentHint(QObject* component);
void setComponentHint(QObject* component, const QString& text);

// A header panel's label: the component itself when it is a label, else its first
// child label.
void setHeaderPanelCaption(QObject* component, const QString& text);

// The data grid columns of a view over a data set model: the field each column
// shows and its title. Only a plain table view counts as a plain data grid, not a
// derived grid.
struct GridColumn { int column; QString fieldName; QString title; };
bool isPlainDataGrid(QObject* component);
QList<GridColumn> gridColumns(QObject* grid);
void setGridColumnTitle(QObject* grid, int column, const QString& title);

} // namespace movaro

// The grid's side of the filter builder: how it opens the dialog and removes a filter.
#include "db/dataset.h"
#include "ui/filter/qngrdfilter.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/prompter.h"

namespace movaro {

int TQnSuperGrid::showFilterDialog(int page)
{
    TfmQnGrdFilter dlg(this);
    dlg.grdGrid = this;
    dlg.GrdFilterStruct = &GrdFilterStruct_;
    dlg.ActiveColorShemeGrid = FActiveColorShemeGrid;
    dlg.FormShow();
    dlg.pgcFilter->setCurrentIndex(page);
    const int result = prompter().exec(&dlg);
    if (result == QDialog::Accepted && dlg.ActiveColorShemeGrid != FActiveColorShemeGrid)
        setActiveColorShemeIndex(dlg.ActiveColorShemeGrid);
    return result;
}

void TQnSuperGrid::removeFilter()
{
    GrdFilterStruct_.Clear();
    if (db::DataSet* ds = dataSet()) {
        ds->setFilterText(QString());
        ds->setFiltered(true);
    }
}

} // namespace movaro

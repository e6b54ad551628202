// The main window's catalogue buttons: each opens the server catalogue dialog and
// makes the server chosen there its side's server.
#include "app/mainform.h"
#include "app/servername.h"
#include "catalogue/dm1.h"
#include "ui/prompter.h"
#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace movaro {

void TForm1::connectCatalogueButtons()
{
    connect(SpeedButton17, &QToolButton::clicked, this, &TForm1::SpeedButton17Click);
    connect(btnGetServerDst, &QToolButton::clicked, this, &TForm1::btnGetServerDstClick);
}

void TForm1::SpeedButton17Click() { catalogueButton(true); }
void TForm1::btnGetServerDstClick() { catalogueButton(false); }

// A selection survives only when the exact text, compared case-sensitively, is still listed;
// otherwise findText gives -1 and the list shows nothing. A list without a selection stays without
// one, and without DM both lists end empty. Signals are blocked, so refilling does not run the
// server-change handlers.
void TForm1::fillServerLists()
{
    QStringList names;
    if (DM)
        DM->LoadServerToCmb(names, DM->quServers);
    for (QComboBox* c : {cmbServerNameSrc, cmbServerNameDst}) {
        const QString kept = c->currentIndex() < 0 ? QString() : c->currentText();
        const bool had = c->currentIndex() >= 0;
        const QSignalBlocker quiet(c);
        c->clear();
        c->addItems(names);
        c->setCurrentIndex(had ? c->findText(kept, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
    }
}

// ServerName points to the dialog only while it is open and is cleared before the dialog is
// destroyed at the block's end. The match below ignores case, unlike fillServerLists. When nothing
// matches, the side is left without a server, and its change handler still runs.
void TForm1::catalogueButton(bool src)
{
    QString result;
    {
        TServerName dialog(this);
        ServerName = &dialog;
        prompter().exec(&dialog);
        result = dialog.sResult;
        ServerName = nullptr;
    }
    // Servers added or renamed in the dialog can be chosen at once.
    fillServerLists();
    if (result.isEmpty())
        return;
    QComboBox* list = src ? cmbServerNameSrc : cmbServerNameDst;
    int found = -1;
    for (int i = 0; i < list->count() && found < 0; ++i)
        if (list->itemText(i).compare(result, Qt::CaseInsensitive) == 0)
            found = i;
    list->setCurrentIndex(found);
    if (src)
        cmbServerNameSrcChange();
    else
        cmbServerNameDstChange();
}

} // namespace movaro

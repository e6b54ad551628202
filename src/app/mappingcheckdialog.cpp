// The main window's mapping check: on demand from the mapping panel, and before
// every run, where the user may run anyway or cancel.
#include "app/mainform.h"
#include "ui/prompter.h"
#include "workbench/transfercheck.h"
#include "workbench/transferconfig.h"
#include "catalogue/programdir.h"
#include "lang/resstr.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace movaro {

// Builds the progress tab's note about the restored configuration: the message
// rsKonfiguraciaObnovena with every "%1" replaced by the configuration file's full path,
// programDir() followed by kCfgFile.
QString TForm1::restoredLine() const
{
    return GetResStr(QStringLiteral("rsKonfiguraciaObnovena"), ResStr).replace(QLatin1String("%1"), programDir() + kCfgFile);
}

// On demand beforeRun is false, so the dialog is always shown, with only a Close button, and its
// answer is ignored.
void TForm1::btnCheckMappingClick()
{
    showMappingCheck(currentTransferSetup(), false);
}

// Returns true when the run should go ahead. Before a run that happens at once when nothing is
// found, otherwise only when the user accepts the dialog. On demand the only button rejects, so
// the result there is false.
bool TForm1::showMappingCheck(const TransferSetup& s, bool beforeRun)
{
    MappingFindings findings;
    {
        // Describing the tables asks both servers: a moment, not a freeze.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The local struct's destructor pops the wait cursor when the block ends, even when
        // checkTransferSetup throws, so the cursor pushed above is never left on.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        findings = checkTransferSetup(s);
    }
    // A check before a run that finds nothing shows no dialog and lets the run go on.
    if (beforeRun && findings.isEmpty())
        return true;
    auto text = [this](const QString& name) { return GetResStr(name, ResStr); };

    // The dialog has this window as its parent, but the unique_ptr deletes it when the method
    // returns, so each call builds a fresh dialog.
    auto dialog = std::make_unique<QDialog>(this);
    QDialog* d = dialog.get();
    d->setObjectName(QStringLiteral("dlgMappingCheck"));
    d->setWindowTitle(text(QStringLiteral("rsKontrolaTitulok")));
    auto* lay = new QVBoxLayout(d);
    auto* summary = new QLabel(d);
    summary->setObjectName(QStringLiteral("lblCheckSummary"));
    summary->setWordWrap(true);
    if (findings.isEmpty()) {
        summary->setText(text(QStringLiteral("rsKontrolaNicNenasla")));
    } else {
        // For example, 2 errors and 1 warning put 2 in place of "%1" and 1 in place of "%2".
        // Before a run the question rsKontrolaSpustit follows after a space.
        QString line = text(QStringLiteral("rsKontrolaSuhrn"))
                           .replace(QLatin1String("%1"), QString::number(countFindings(findings, MappingFinding::Severity::Error)))
                           .replace(QLatin1String("%2"), QString::number(countFindings(findings, MappingFinding::Severity::Warning)));
        if (beforeRun)
            line += QLatin1Char(' ') + text(QStringLiteral("rsKontrolaSpustit"));
        summary->setText(line);
    }
    lay->addWidget(summary);

    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("lstCheckFindings"));
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const MappingFinding& f : findings)
        list->addItem(new QListWidgetItem(f.severity == MappingFinding::Severity::Error ? error : warning,
                                          findingLine(f, s.mapping, text)));
    // With no findings the list is hidden and the dialog is only 120 pixels high, leaving just the
    // summary and the button.
    list->setVisible(!findings.isEmpty());
    lay->addWidget(list, 1);

    auto* buttons = new QDialogButtonBox(d);
    buttons->setObjectName(QStringLiteral("btnsCheck"));
    if (beforeRun) {
        QPushButton* run = buttons->addButton(text(QStringLiteral("rsKontrolaAjTak")), QDialogButtonBox::AcceptRole);
        run->setObjectName(QStringLiteral("btnCheckRunAnyway"));
        QPushButton* cancel = buttons->addButton(text(QStringLiteral("rsKontrolaZrusit")), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("btnCheckCancel"));
        // With errors the run is certain to fail: the safe answer is the default.
        (hasErrors(findings) ? cancel : run)->setDefault(true);
    } else {
        QPushButton* close = buttons->addButton(text(QStringLiteral("rsKontrolaZavriet")), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("btnCheckClose"));
    }
    connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    lay->addWidget(buttons);
    d->resize(720, findings.isEmpty() ? 120 : 360);
    // Only the run-anyway button has AcceptRole. Cancel, Close or closing the window all reject.
    return prompter().exec(d) == QDialog::Accepted;
}

} // namespace movaro

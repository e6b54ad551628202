/*
 * Every modal interaction goes through one replaceable Prompter. prompter() returns the installed
 * one, or else a QtPrompter that shows message boxes whose text passes through db::readableText.
 */
#include "ui/prompter.h"
#include "db/dberror.h"
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace movaro {

namespace {
// Null means no prompter has been installed, so the Qt one is used.
Prompter* installed = nullptr;
}

Prompter& prompter()
{
    // Built on first use and kept for the rest of the program.
    static QtPrompter qtPrompter;
    return installed ? *installed : qtPrompter;
}

void setPrompter(Prompter* p) { installed = p; }

void QtPrompter::information(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, db::readableText(text));
}

void QtPrompter::error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, db::readableText(text));
}

bool QtPrompter::confirm(QWidget* parent, const QString& title, const QString& text)
{
    // Cancel is the default button, and only an explicit OK returns true.
    return QMessageBox::warning(parent, title, db::readableText(text), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ok;
}

QString QtPrompter::openFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString QtPrompter::saveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

int QtPrompter::exec(QDialog* dialog) { return dialog->exec(); }

bool QtPrompter::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace movaro

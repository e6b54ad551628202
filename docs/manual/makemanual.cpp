// Turns a user guide written in Markdown into a PDF with Qt's own PDF writer, at
// build time:  movaro-makemanual GUIDE.md OUT.pdf
// The PDF is replaced only once it is complete, so a failed build never leaves a
// half-written guide where the Help menu would open it.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "movaro-makemanual: %s\n", text.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A build machine has no display; fonts come from fontconfig all the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: movaro-makemanual GUIDE.md OUT.pdf"));

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(args[1], in.errorString()));
    const QByteArray bytes = in.readAll();
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return fail(QStringLiteral("%1 is not UTF-8 text").arg(args[1]));

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    font.setStyleHint(QFont::SansSerif);
    doc.setDefaultFont(font);
    doc.setMarkdown(text);

    // The document's title is its first heading.
    QString title = QStringLiteral("Movaro");
    const QRegularExpressionMatch heading = QRegularExpression(QStringLiteral("^# (.+)$"),
                                                               QRegularExpression::MultilineOption).match(text);
    if (heading.hasMatch())
        title = heading.captured(1).trimmed();

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Movaro"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                      QPageLayout::Millimeter));
        doc.print(&pdf);
    }
    if (out.size() == 0 || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
    return 0;
}

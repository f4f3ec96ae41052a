// Turns a guide or the release notes, kept as Markdown text, into the PDF that the Help menu opens;
// the document's first heading is the PDF's title.
//   velmor-make-manual GUIDE.md OUT.pdf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmor-make-manual GUIDE.md OUT.pdf\n");
        return 2;
    }
    // Fonts need a GUI application; no display is needed to lay out a PDF.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile guide(QString::fromLocal8Bit(argv[1]));
    if (!guide.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velmor-make-manual: cannot read %s: %s\n", argv[1], qPrintable(guide.errorString()));
        return 1;
    }
    const QString text = QString::fromUtf8(guide.readAll());
    QTextDocument document;
    // The program's own sans face at a size that reads well in lines as wide as the page allows.
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
    document.setMarkdown(text);
    QString title;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("# "))) {
            title = line.mid(2).trimmed();
            break;
        }
    // Laid out into a temporary file beside the target and renamed over it once whole, so that a
    // failed build never leaves a cut PDF where Help looks; every failure names the file.
    const QString target = QString::fromLocal8Bit(argv[2]);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "velmor-make-manual: cannot write %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        document.print(&pdf);
    }
    if (out.size() == 0 || !out.commit()) {
        std::fprintf(stderr, "velmor-make-manual: cannot write %s: %s\n", argv[2],
                     out.size() == 0 ? "no page was laid out" : qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}

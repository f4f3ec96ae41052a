// Turns a guide or the release notes, kept as Markdown text, into the PDF that the Help menu opens;
// the document's first heading is the PDF's title.
//   velmor-make-manual GUIDE.md OUT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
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
        std::fprintf(stderr, "velmor-make-manual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(guide.readAll());
    QTextDocument document;
    document.setMarkdown(text);
    QString title;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("# "))) {
            title = line.mid(2).trimmed();
            break;
        }
    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(title);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    document.print(&pdf);
    return 0;
}

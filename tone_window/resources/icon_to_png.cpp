// Converts the program's Windows icon into the PNGs that Linux desktops look up by name, so that
// every size carries the one picture drawn by draw_icon.py.
// Usage: icon_to_png INPUT.ico OUTPUT.png [SIZE]   (default: the icon's own 32 x 32)
#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: icon_to_png INPUT.ico OUTPUT.png [SIZE]\n");
    return 2;
  }
  QImage icon = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
  const int size = argc == 4 ? std::atoi(argv[3]) : icon.width();
  if (!icon.isNull() && size > 0 && size != icon.width()) {
    // Whole multiples keep the drawn pixels sharp; other sizes are filtered.
    const Qt::TransformationMode mode =
        size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
  }
  if (icon.isNull() || size <= 0 || !icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "icon_to_png: cannot convert %s to %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}

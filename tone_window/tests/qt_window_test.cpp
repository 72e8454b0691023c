// The real form on the Qt layer, offscreen: layout, focus and keys, the error box, the play
// request and the web page. The tone library is replaced by a recorder of play requests.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "forms.h"
#include "forms_qt.h"
#include "fpu_mode.h"
#include "main.h"
#include "recording_tone_library.h"

namespace {

using forms::qt::WidgetOf;

struct Play {
  double frequency;
  double duration;
  double amplitude;
};

// Reads the newest recorded request; call it only after at least one play, since the index is the
// count minus one.
Play LastPlay()
{
  Play play{};
  RecordedPlay(RecordedPlayCount() - 1, &play.frequency, &play.duration, &play.amplitude);
  return play;
}

// What the error box showed before the test closed it.
struct SeenBox {
  bool shown = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  int buttonCount = 0;
  QString text;
  QString title;
};

// The design rule: each edge multiplied by the measured text height over 12, rounded.
int Scaled(int value, int textHeight) { return static_cast<int>(std::lround(value * textHeight / 12.0)); }

// Each edge is scaled on its own and the size is the difference, e.g. Edit1 at text height 13:
// left 55 gives 59.58, so 60; right 106 gives 114.83, so 115; width 55.
QRect ScaledRect(int left, int top, int width, int height, int textHeight)
{
  const int x = Scaled(left, textHeight);
  const int y = Scaled(top, textHeight);
  return {x, y, Scaled(left + width, textHeight) - x, Scaled(top + height, textHeight) - y};
}

}  // namespace

class QtWindowTest : public QObject {
  Q_OBJECT

public slots:
  // Registered by name as the http handler in init, so the web button records its address here
  // instead of starting a browser; it must stay a public slot under this name.
  void openUrl(const QUrl& url) { opened_.append(url); }

private slots:
  void init();
  void cleanup();

  void layoutFollowsTheDesignAt96PixelsPerInch();
  void startsInFrequencyWithItsTextSelected();
  void tabAndShiftTabFollowTheTabOrder();
  void tabSelectsAllButAClickDoesNot();
  void keysPressOnlyAFocusedButton_data();
  void keysPressOnlyAFocusedButton();
  void playRequestReachesTheLibraryBounded_data();
  void playRequestReachesTheLibraryBounded();
  void overflowShowsTheErrorBoxAndPlaysNothing_data();
  void overflowShowsTheErrorBoxAndPlaysNothing();
  void localeChangeRereadsTheDecimalSeparator();
  void pastedOddTextKeepsTheBoxAndFallsBack_data();
  void pastedOddTextKeepsTheBoxAndFallsBack();

private:
  // Aborts the whole run rather than dereferencing null, since every key test sends its key to the
  // focused widget.
  QWidget& Focus() const
  {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) qFatal("no widget has the focus");
    return *focus;
  }
  // Relies on each TEdit being shown by a QLineEdit; another widget type would make this cast
  // invalid.
  QLineEdit& Line(const forms::TEdit& edit) const { return static_cast<QLineEdit&>(WidgetOf(edit)); }
  QWidget& ControlNamed(const QString& name) const;
  std::shared_ptr<SeenBox> CloseNextMessageBox();

  std::unique_ptr<TForm1> form_;
  QList<QUrl> opened_;
  // Kept as a member so the polling timer outlives CloseNextMessageBox; cleanup destroys it, which
  // stops it before the next test.
  std::unique_ptr<QTimer> boxCloser_;
};

// The window must be active before a test starts, because the focus, selection and key tests all
// depend on which widget holds the focus.
void QtWindowTest::init()
{
  ClearRecordedPlays();
  opened_.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
  form_ = std::make_unique<TForm1>(*forms::Application);
  form_->Loaded();
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(&WidgetOf(*form_)));
}

void QtWindowTest::cleanup()
{
  // The timer goes first, so it cannot poll while the form is being destroyed.
  boxCloser_.reset();
  form_.reset();
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Built on each call; labels are absent, and an unlisted name makes at() throw std::out_of_range.
QWidget& QtWindowTest::ControlNamed(const QString& name) const
{
  const std::map<QString, forms::TControl*> controls{
      {"Edit1", &form_->Edit1}, {"Edit2", &form_->Edit2}, {"Edit3", &form_->Edit3},
      {"Button1", &form_->Button1}, {"Button2", &form_->Button2}};
  return WidgetOf(*controls.at(name));
}

// Polls for the application-modal error box, records it and presses its OK button, so that the
// handler that opened it returns.
std::shared_ptr<SeenBox> QtWindowTest::CloseNextMessageBox()
{
  // Shared with the timer's lambda, so the record stays readable after this returns and the caller
  // sees what the lambda filled in.
  auto seen = std::make_shared<SeenBox>();
  boxCloser_ = std::make_unique<QTimer>();
  // Polling is needed because the box runs its own modal loop inside the click, so mouseClick does
  // not return until the box is closed.
  QObject::connect(boxCloser_.get(), &QTimer::timeout, [seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The shown flag makes only the first box count, so a second box would stay open and show up
    // as a failure.
    if (box == nullptr || seen->shown) return;
    seen->shown = true;
    seen->icon = box->icon();
    seen->buttons = box->standardButtons();
    seen->buttonCount = static_cast<int>(box->buttons().size());
    seen->text = box->text();
    seen->title = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  // Every 10 ms; it runs within the box's modal loop, which keeps processing timer events.
  boxCloser_->start(10);
  return seen;
}

void QtWindowTest::layoutFollowsTheDesignAt96PixelsPerInch()
{
  // The expected sizes assume 96 logical pixels per inch; on another screen setting the test stops
  // here.
  QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 96);
  QWidget& window = WidgetOf(*form_);
  const QFontMetrics windowMetrics(window.font());
  // The measured height drives every expectation; at 13, for example, the window is 233 × 13 / 12
  // = 252.42, so 252, by 79 × 13 / 12 = 85.58, so 86.
  const int textHeight = windowMetrics.height();
  qInfo("window font %s, 12 px measures %d px", qPrintable(QFontInfo(window.font()).family()), textHeight);
  QVERIFY2(QStringList({"ＭＳ Ｐゴシック", "IPAPGothic", "Noto Sans CJK JP"}).contains(QFontInfo(window.font()).family()),
           "a Japanese Gothic face must stand in for the design font");
  QCOMPARE(window.font().pixelSize(), 12);

  QCOMPARE(window.windowTitle(), QStringLiteral("Ondalis"));
  QCOMPARE(window.size(), QSize(Scaled(233, textHeight), Scaled(79, textHeight)));
  // Equal minimum and maximum sizes mean the window cannot be resized, while the maximise button
  // hint stays set.
  QCOMPARE(window.minimumSize(), window.maximumSize());
  QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QCOMPARE(window.palette().color(QPalette::Window), window.palette().color(QPalette::Button));

  struct Expected {
    forms::TControl& control;
    QRect designed;
    QString text;
  };
  const Expected table[] = {
      {form_->Label3, {15, 10, 36, 12}, "周波数"},  {form_->Edit1, {55, 5, 51, 21}, "440"},
      {form_->Label1, {110, 10, 21, 12}, "[Hz]"},  {form_->Label4, {5, 35, 48, 12}, "減衰時間"},
      {form_->Edit2, {55, 30, 51, 21}, "3"},        {form_->Label2, {110, 35, 26, 12}, "[sec]"},
      {form_->Label5, {25, 60, 24, 12}, "音量"},    {form_->Edit3, {55, 55, 51, 21}, "100"},
      {form_->Label6, {110, 60, 14, 12}, "[%]"},   {form_->Button1, {145, 5, 86, 46}, "鳴らす"},
      {form_->Button2, {145, 55, 86, 21}, "Web"},
  };
  for (const Expected& row : table) {
    QWidget& widget = WidgetOf(row.control);
    const QRect& d = row.designed;
    const QRect scaled = ScaledRect(d.x(), d.y(), d.width(), d.height(), textHeight);
    // Labels are judged by their caption's width in the window's font and one text height, not by
    // the designed size.
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
      // Labels keep their scaled place and fit their caption in the window's font.
      QCOMPARE(label->text(), row.text);
      QCOMPARE(label->pos(), scaled.topLeft());
      QCOMPARE(label->size(), QSize(windowMetrics.horizontalAdvance(row.text), textHeight));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
      QCOMPARE(edit->text(), row.text);
      QCOMPARE(edit->geometry(), scaled);
      // The edit font's design size of 15 scales with the text height, while buttons keep the
      // unscaled 12.
      QCOMPARE(edit->font().pixelSize(), Scaled(15, textHeight));
    } else {
      QCOMPARE(static_cast<QPushButton&>(widget).text(), row.text);
      QCOMPARE(widget.geometry(), scaled);
      QCOMPARE(widget.font().pixelSize(), 12);
    }
  }
}

void QtWindowTest::startsInFrequencyWithItsTextSelected()
{
  QVERIFY(form_->Edit1.Focused());
  QCOMPARE(&Focus(), &WidgetOf(form_->Edit1));
  QCOMPARE(Line(form_->Edit1).selectedText(), QStringLiteral("440"));
}

void QtWindowTest::tabAndShiftTabFollowTheTabOrder()
{
  // Tab follows the tab-order numbers 1 to 4 given in the constructor, then wraps back to Edit1 at
  // 0.
  const QStringList forward{"Button1", "Edit2", "Edit3", "Button2", "Edit1"};
  for (const QString& name : forward) {
    QTest::keyClick(&Focus(), Qt::Key_Tab);
    QVERIFY2(&Focus() == &ControlNamed(name), qPrintable("Tab should reach " + name));
  }
  const QStringList backward{"Button2", "Edit3", "Edit2", "Button1", "Edit1"};
  for (const QString& name : backward) {
    QTest::keyClick(&Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY2(&Focus() == &ControlNamed(name), qPrintable("Shift+Tab should reach " + name));
  }
}

void QtWindowTest::tabSelectsAllButAClickDoesNot()
{
  // Set while Edit2 is unfocused, so the selection seen later comes from the Tab arriving, not
  // from the setText.
  Line(form_->Edit2).setText(QStringLiteral("2.5"));
  // From Edit1 the first Tab reaches Button1 and the second reaches Edit2.
  QTest::keyClick(&Focus(), Qt::Key_Tab);
  QTest::keyClick(&Focus(), Qt::Key_Tab);
  QCOMPARE(&Focus(), &WidgetOf(form_->Edit2));
  QCOMPARE(Line(form_->Edit2).selectedText(), QStringLiteral("2.5"));

  QLineEdit& volume = Line(form_->Edit3);
  // Clicked near the right edge, so the caret lands after the last character and nothing is
  // selected.
  QTest::mouseClick(&volume, Qt::LeftButton, {}, QPoint(volume.width() - 4, volume.height() / 2));
  QCOMPARE(&Focus(), &volume);
  QVERIFY(!volume.hasSelectedText());
  QCOMPARE(volume.cursorPosition(), volume.text().size());
}

void QtWindowTest::keysPressOnlyAFocusedButton_data()
{
  QTest::addColumn<QString>("focused");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("plays");
  QTest::addColumn<int>("pagesOpened");

  // Enter and keypad Enter press only a focused button; in an edit box they do nothing, and Esc
  // neither presses anything nor closes the window.
  QTest::newRow("Enter on the play button") << "Button1" << int(Qt::Key_Return) << 1 << 0;
  QTest::newRow("keypad Enter on the play button") << "Button1" << int(Qt::Key_Enter) << 1 << 0;
  QTest::newRow("Enter on the web button") << "Button2" << int(Qt::Key_Return) << 0 << 1;
  QTest::newRow("Enter in the frequency box") << "Edit1" << int(Qt::Key_Return) << 0 << 0;
  QTest::newRow("keypad Enter in the volume box") << "Edit3" << int(Qt::Key_Enter) << 0 << 0;
  QTest::newRow("Esc on the play button") << "Button1" << int(Qt::Key_Escape) << 0 << 0;
  QTest::newRow("Esc in the decay box") << "Edit2" << int(Qt::Key_Escape) << 0 << 0;
}

void QtWindowTest::keysPressOnlyAFocusedButton()
{
  QFETCH(QString, focused);
  QFETCH(int, key);
  QFETCH(int, plays);
  QFETCH(int, pagesOpened);

  QWidget& target = ControlNamed(focused);
  // The tab reason makes the focus arrive as it does from the keyboard.
  target.setFocus(Qt::TabFocusReason);
  QCOMPARE(&Focus(), &target);
  // Only the focused button is drawn as the default one.
  for (forms::TButton* button : {&form_->Button1, &form_->Button2}) {
    auto& widget = static_cast<QPushButton&>(WidgetOf(*button));
    // The default-button state follows the focus, so a button is the default one only while it is
    // focused.
    QCOMPARE(widget.isDefault(), &widget == &target);
  }
  QTest::keyClick(&target, static_cast<Qt::Key>(key));
  QCOMPARE(RecordedPlayCount(), plays);
  QCOMPARE(opened_.size(), pagesOpened);
  if (pagesOpened > 0) QCOMPARE(opened_.front(), QUrl(QStringLiteral("http://" ONDALIS_WEB_HOST "/FromOndalis.html")));
  // No box opened and the window is still shown, which rules out Esc having closed or hidden it.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(WidgetOf(*form_).isVisible());
}

void QtWindowTest::playRequestReachesTheLibraryBounded_data()
{
  QTest::addColumn<QString>("frequency");
  QTest::addColumn<QString>("decay");
  QTest::addColumn<QString>("volume");
  QTest::addColumn<double>("playedFrequency");
  QTest::addColumn<double>("playedDecay");
  QTest::addColumn<double>("playedAmplitude");

  // The defaults 440, 3 and 100 play as 440 Hz, 3 s and an amplitude of 1.0, the volume percentage
  // over 100.
  QTest::newRow("as the window starts") << "440" << "3" << "100" << 440.0 << 3.0 << 1.0;
  // Unreadable or empty text falls back per box: 440 Hz, a 5 s decay and an amplitude of 0.5.
  QTest::newRow("unreadable text falls back") << "880Hz" << "" << "abc" << 440.0 << 5.0 << 0.5;
  // Spaces around a number are allowed; a decay of 60 is held at 10 and a volume of 150 at an
  // amplitude of 1.0.
  QTest::newRow("upper bounds") << " 880 " << "60" << "150" << 880.0 << 10.0 << 1.0;
  // An exponent is read, the decay is raised from -2 to 0.1, and a negative volume passes through
  // as -25 / 100 = -0.25.
  QTest::newRow("lower decay bound, no volume bound") << "1e3" << "-2" << "-25" << 1000.0 << 0.1 << -0.25;
}

// By a mouse click on the play button; the boxes keep what was typed.
void QtWindowTest::playRequestReachesTheLibraryBounded()
{
  QFETCH(QString, frequency);
  QFETCH(QString, decay);
  QFETCH(QString, volume);
  QFETCH(double, playedFrequency);
  QFETCH(double, playedDecay);
  QFETCH(double, playedAmplitude);

  Line(form_->Edit1).setText(frequency);
  Line(form_->Edit2).setText(decay);
  Line(form_->Edit3).setText(volume);
  QTest::mouseClick(&WidgetOf(form_->Button1), Qt::LeftButton);

  QCOMPARE(RecordedPlayCount(), 1);
  const Play play = LastPlay();
  QCOMPARE(play.frequency, playedFrequency);
  QCOMPARE(play.duration, playedDecay);
  QCOMPARE(play.amplitude, playedAmplitude);
  // The boxes are never rewritten with the values that were played.
  QCOMPARE(Line(form_->Edit1).text(), frequency);
  QCOMPARE(Line(form_->Edit2).text(), decay);
  QCOMPARE(Line(form_->Edit3).text(), volume);
}

void QtWindowTest::overflowShowsTheErrorBoxAndPlaysNothing_data()
{
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  // Each text fits an extended-precision number but not a double, so reading succeeds and storing
  // as a double throws EOverflow.
  QTest::newRow("frequency 1e309") << "Edit1" << "1e309";
  QTest::newRow("decay -2e308") << "Edit2" << "-2e308";
  QTest::newRow("volume 1e500") << "Edit3" << "1e500";
}

void QtWindowTest::overflowShowsTheErrorBoxAndPlaysNothing()
{
  QFETCH(QString, box);
  QFETCH(QString, text);
  // Recorded so the test can show the error path leaves the floating-point control word as it
  // found it.
  const std::uint16_t modeBefore = vaskel::X87ControlWord();
  auto& edit = static_cast<QLineEdit&>(ControlNamed(box));
  const QString original = edit.text();
  edit.setText(text);

  // Armed before the click, because the click only returns once the box has been closed.
  const std::shared_ptr<SeenBox> seen = CloseNextMessageBox();
  QTest::mouseClick(&WidgetOf(form_->Button1), Qt::LeftButton);

  QVERIFY(seen->shown);
  QCOMPARE(seen->icon, QMessageBox::Critical);
  QCOMPARE(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(seen->buttonCount, 1);
  // The overflow message ends with a period added for display, as ExceptionMessageText does in the
  // forms test.
  QCOMPARE(seen->text, QStringLiteral("浮動小数点数のオーバーフロー."));
  QCOMPARE(seen->title, QStringLiteral("Ondalis"));
  // A single overflowing box stops the whole request, so nothing reaches the library.
  QCOMPARE(RecordedPlayCount(), 0);
  QCOMPARE(vaskel::X87ControlWord(), modeBefore);
  QVERIFY(WidgetOf(*form_).isVisible());

  // The program goes on: the next press plays.
  edit.setText(original);
  QTest::mouseClick(&WidgetOf(form_->Button1), Qt::LeftButton);
  QCOMPARE(RecordedPlayCount(), 1);
}

// A German number locale, compiled from the system's locale sources into a scratch folder, so
// that the test needs no locale installed system-wide.
void QtWindowTest::localeChangeRereadsTheDecimalSeparator()
{
  QTemporaryDir locales;
  QVERIFY(locales.isValid());
  // localedef compiles the locale into the temporary folder; LOCPATH below makes the C library
  // look there.
  const int built = QProcess::execute(QStringLiteral("localedef"),
                                      {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
  // Without the German sources the test cannot run, so it is skipped, not failed.
  if (built != 0) QSKIP("localedef could not build de_DE.UTF-8 (locale sources missing)");

  const std::string before = forms::Application->FormatSettings().DecimalSeparator;
  const QByteArray savedAll = qgetenv("LC_ALL");
  const QByteArray savedNumeric = qgetenv("LC_NUMERIC");
  qputenv("LOCPATH", locales.path().toLocal8Bit());
  // LC_ALL would take precedence over LC_NUMERIC, so it is removed for the length of the test.
  qunsetenv("LC_ALL");
  qputenv("LC_NUMERIC", "de_DE.UTF-8");
  QEvent announce(QEvent::LocaleChange);
  // The locale-change event makes the application read its format settings again; the same event
  // is sent once more after the environment is restored.
  QCoreApplication::sendEvent(qApp, &announce);
  // Only captured here and compared after the restore, because a failing QCOMPARE returns at once
  // and would leave the German settings in place for later tests.
  const std::string separator = forms::Application->FormatSettings().DecimalSeparator;

  Line(form_->Edit1).setText(QStringLiteral("1,5"));
  QTest::mouseClick(&WidgetOf(form_->Button1), Qt::LeftButton);

  qputenv("LC_ALL", savedAll);
  qputenv("LC_NUMERIC", savedNumeric);
  // A variable that was unset or empty before ends up unset.
  if (savedAll.isEmpty()) qunsetenv("LC_ALL");
  if (savedNumeric.isEmpty()) qunsetenv("LC_NUMERIC");
  qunsetenv("LOCPATH");
  QCoreApplication::sendEvent(qApp, &announce);

  // A comma separator reads "1,5" as 1.5.
  QCOMPARE(separator, std::string(","));
  QCOMPARE(RecordedPlayCount(), 1);
  QCOMPARE(LastPlay().frequency, 1.5);
  QCOMPARE(forms::Application->FormatSettings().DecimalSeparator, before);
}

// The program's start-up order: the floating-point mode first, then the application object.
void QtWindowTest::pastedOddTextKeepsTheBoxAndFallsBack_data()
{
  QTest::addColumn<QString>("text");
  // Ten thousand nines exceed even the extended-precision range, so reading falls back to 440 with
  // no error box, unlike "1e500".
  QTest::newRow("10,000 digits, beyond any number") << QString(10000, QLatin1Char('9'));
  // Any character other than digits, a sign, the separator, an exponent letter or a space breaks
  // the number form.
  QTest::newRow("control characters") << QString::fromUtf8("\x01" "44\x1b" "0\x7f");
  // Full-width digits are not the ASCII digits '0' to '9', so the text is unreadable.
  QTest::newRow("full-width digits") << QString::fromUtf8("４４０");
  QTest::newRow("right-to-left mark") << QString::fromUtf8("\u200f" "880");
  QTest::newRow("emoji") << QString::fromUtf8("🎵880");
  // The scan stops after the first exponent's digits, and the second "e8" left over makes the text
  // unreadable.
  QTest::newRow("letters between digits") << QString::fromUtf8("8e8e8");
}

// Whatever is pasted stays in the box as it is and reads as unreadable: the frequency falls back.
void QtWindowTest::pastedOddTextKeepsTheBoxAndFallsBack()
{
  QFETCH(QString, text);
  // Pasting through the clipboard and Ctrl+V takes the edit box's own paste path rather than
  // setText.
  QGuiApplication::clipboard()->setText(text);
  QLineEdit& box = Line(form_->Edit1);
  box.setFocus();
  // Everything is selected so the paste replaces "440" instead of adding to it.
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  // The box takes the pasted text unchanged, with no filtering of characters.
  QCOMPARE(box.text(), text);

  QTest::mouseClick(&WidgetOf(form_->Button1), Qt::LeftButton);
  QCOMPARE(RecordedPlayCount(), 1);
  QCOMPARE(LastPlay().frequency, 440.0);
  QCOMPARE(box.text(), text);
}

int main(int argc, char** argv)
{
  vaskel::SetToneFloatingPointMode();
  // The application object lives for the whole run, across every test's init and cleanup.
  forms::TApplication application;
  application.Initialize();
  QtWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qt_window_test.moc"

/*
 * Builds the program's one window from a fixed design and wires its two buttons. The constructor
 * adds the labels, three edit boxes and two buttons in member order, each at a design rectangle
 * the form layer scales. The play button hands the boxes' raw texts and the application's number
 * format to PlayToneRequest. The web button opens a page on the build's host through ShellOpen.
 */
#include "main.h"

#include "shell.h"
#include "tone_request.h"

#ifndef ONDALIS_WEB_HOST
#error "ONDALIS_WEB_HOST names the host of the web page; the build sets it"
#endif

TForm1* Form1 = nullptr;

namespace {

using forms::TFont;
using forms::TFontCharset;

const char* const GothicFontName = "ＭＳ Ｐゴシック";
const TFont WindowFont{GothicFontName, TFontCharset::ShiftJIS, 12};
const TFont EditFont{GothicFontName, TFontCharset::ShiftJIS, 15};

// Design units are pixels at 96 pixels per inch with a 12-pixel text height; the Qt test expects
// every edge scaled by the measured text height over 12.
const forms::TFormDesign MainWindowDesign{
    .Caption = "Ondalis",
    .Left = 372,
    .Top = 173,
    .ClientWidth = 233,
    .ClientHeight = 79,
    .Font = WindowFont,
    .PixelsPerInch = 96,
    .TextHeight = 12,
};

// Joined at compile time, so the build must define ONDALIS_WEB_HOST as a string literal.
const char* const WebPageAddress = "http://" ONDALIS_WEB_HOST "/FromOndalis.html";

}  // namespace

// Left, top, width, height; text; tab order.
TForm1::TForm1(forms::TApplication& Owner)
    : TForm(Owner, MainWindowDesign),
      Label3(Add<forms::TLabel>(forms::TRect{15, 10, 36, 12}, "周波数")),
      Edit1(Add<forms::TEdit>(forms::TRect{55, 5, 51, 21}, "440", 0, EditFont)),
      Label1(Add<forms::TLabel>(forms::TRect{110, 10, 21, 12}, "[Hz]")),
      Label4(Add<forms::TLabel>(forms::TRect{5, 35, 48, 12}, "減衰時間")),
      Edit2(Add<forms::TEdit>(forms::TRect{55, 30, 51, 21}, "3", 2, EditFont)),
      Label2(Add<forms::TLabel>(forms::TRect{110, 35, 26, 12}, "[sec]")),
      Label5(Add<forms::TLabel>(forms::TRect{25, 60, 24, 12}, "音量")),
      Edit3(Add<forms::TEdit>(forms::TRect{55, 55, 51, 21}, "100", 3, EditFont)),
      Label6(Add<forms::TLabel>(forms::TRect{110, 60, 14, 12}, "[%]")),
      Button1(Add<forms::TButton>(forms::TRect{145, 5, 86, 46}, "鳴らす", 1,
                                  [this](forms::TObject& Sender) { Button1Click(Sender); })),
      Button2(Add<forms::TButton>(forms::TRect{145, 55, 86, 21}, "Web", 4,
                                  [this](forms::TObject& Sender) { Button2Click(Sender); }))
{
}

void TForm1::Button1Click(forms::TObject&)
{
  // The settings are fetched at each press, so a locale change between presses applies to the next
  // one.
  PlayToneRequest(Edit1.Text(), Edit2.Text(), Edit3.Text(), Application().FormatSettings());
}

void TForm1::Button2Click(forms::TObject&)
{
  ShellOpen(*this, WebPageAddress);
}

// The program's one window.
#pragma once

#include "forms.h"

class TForm1 : public forms::TForm {
public:
  explicit TForm1(forms::TApplication& Owner);

  // Members initialise in this order, so the constructor's Add calls run in it; keep it matching
  // the initialiser list.
  forms::TLabel& Label3;
  forms::TEdit& Edit1;
  forms::TLabel& Label1;
  forms::TLabel& Label4;
  forms::TEdit& Edit2;
  forms::TLabel& Label2;
  forms::TLabel& Label5;
  forms::TEdit& Edit3;
  forms::TLabel& Label6;
  forms::TButton& Button1;
  forms::TButton& Button2;

  void Button1Click(forms::TObject& Sender);
  void Button2Click(forms::TObject& Sender);
};

extern TForm1* Form1;

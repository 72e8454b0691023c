// Program start-up: the floating-point mode the tone library computes in, then the one window.
#include "forms.h"
#include "fpu_mode.h"
#include "main.h"

int main()
{
  vaskel::SetToneFloatingPointMode();
  forms::TApplication application;
  application.HandleEvent([&] {
    application.Initialize();
    application.CreateForm(Form1);
    application.Run();
  });
  return 0;
}

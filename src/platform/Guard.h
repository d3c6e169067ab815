#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace tavorin::platform {

// Qt must never see an exception. Every entry point that Qt calls (clicks,
// keys, menu commands, close and resize events) runs its body through this
// guard, which shows a caught error in an error message box, as a VCL
// program's application object does. Returns false when an error was shown.
bool Guarded(QWidget* owner, const std::function<void()>& body);

// The text shown for an exception that is not ours.
QString DescribeUnknownError();

}  // namespace tavorin::platform

#pragma once
// The Tag of a control or menu item, as VCL forms tell their controls apart
// in a shared handler.
class QObject;

namespace tavorin::platform {

// The property name under which a control or menu item keeps its Tag.
inline constexpr const char* kTagProperty = "tag";

// The Tag of a control or menu item (the grid's and the pane's own, else the
// "tag" property set at construction); 0 for none.
int TagOf(const QObject* object);

}  // namespace tavorin::platform

/*
 * Finds the Tag of a control: the grid and the pane answer with their own member, other objects
 * with the Qt property.
 */
#include "platform/Tags.h"

#include <QVariant>

#include "platform/RichPane.h"
#include "platform/StringGrid.h"

namespace tavorin::platform {

int TagOf(const QObject* object)
{
    if (!object) return 0;
    if (auto* grid = qobject_cast<const StringGrid*>(object)) return grid->Tag;
    if (auto* pane = qobject_cast<const RichPane*>(object)) return pane->Tag;
    // A property never set gives an invalid QVariant, whose toInt() is 0.
    return object->property(kTagProperty).toInt();
}

}  // namespace tavorin::platform

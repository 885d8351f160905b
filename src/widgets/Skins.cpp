#include "widgets/Skins.h"

void ApplySkin(const QString &name)
{
    // The looks of the named skins are yet to come; "Default" needs nothing.
    Q_UNUSED(name);
}

#pragma once
// An on-screen cursor image (on a screen-space canvas): shown at the pointer while the secondary
// button is held, hidden when it is released; the object shrinks to 0.8 while the primary button
// is down, whether the image shows or not.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class CursorScript : public rs::Behaviour {
public:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void ShowImage(bool shown);
    void PlaceAtPointer();
};

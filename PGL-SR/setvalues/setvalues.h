/* Set Values: the numbers of the view typed in.
 *
 * The control dialogs step and slide the view's values; this dialog takes
 * them typed: the speed of the moving frame, the observer's local time, the
 * camera position and the view angle. Control > Set Values... opens one more
 * modeless instance each time (SetValuesEvents, template DLG_SETVALUES).
 *
 * The fields and what they accept (typedFields):
 *   speed         view.speed, a fraction of c from -0.98 to 0.98: the Speed
 *                 Control's range; the sign is the direction along z
 *   local time    view.localTime (ct), from -1e9 to 1e9
 *   camera x,y,z  where the camera stands, -view.pos, as the readout shows
 *                 it (the Translation Control's "+ X" adds 1 to x), each
 *                 from -1e9 to 1e9
 *   view angle    view.angle, degrees about the view axis, -360 to 360
 *   acceleration  view.acceleration (Accelerating), the proper acceleration
 *                 per scene unit, numbers::kTypedAcceleration
 *   starts at ct  view.accelerateAt, the observer's ct it starts at, as the
 *                 local time
 *   proper time   view.accelerateFor, how long in the origin's own time,
 *                 numbers::kTypedAccelerateFor
 *   rim speed     view.rimSpeed (Spinning), numbers::kTypedRimSpeed; a
 *                 rolling object's rim goes at the speed
 * The limit 1e9 keeps a step of 1 (a timer tick, a Time or Translation
 * Control button) a change of exactly 1: neighbouring doubles near 1e9 lie
 * 1.2e-7 apart. A number is written as numbers/numbers.h says, as for
 * quarvel-render's options and scene files: an optional sign ("-", "+" or
 * the minus sign U+2212 that the readout shows), digits with an optional
 * point, an optional exponent, blanks around it; decimal only: no comma,
 * no hex, no inf or nan. The speed's range is numbers::kTypedSpeed, which
 * quarvel-render's --speed takes too.
 *
 * The dialog: its fields show the values when it opens. OK applies and
 * hides it, Apply applies, Cancel (Escape, the close button) hides it and
 * changes nothing. Only the fields whose text was edited are applied, so a
 * field left alone never winds back a value that changed meanwhile (the
 * running time). A text that is not a number, or lies outside its field's
 * range, gets one warning box naming the field, the text and the range, and
 * nothing changes at all. The motion's settings typed are taken only
 * where the motion in use can be drawn with them: otherwise they stay as
 * they were and a warning box gives the motion's one line why. A speed is
 * held to what the motion can take (SetSpeed). After a change: one picture, and every open Speed
 * and Rotation Control shows the new values (ControlDialogsFollowView).
 * SetValuesFollowView, part of every follow pass, brings the fields that
 * the user has not edited up to date.
 *
 * State: per open instance (app.windows.controls), the text each field
 * showed last.
 */
#pragma once

#include "ui.h"

#include <string>

enum typedField {
    TYPED_SPEED, TYPED_TIME, TYPED_CAMERA_X, TYPED_CAMERA_Y, TYPED_CAMERA_Z, TYPED_ANGLE,
    TYPED_ACCELERATION, TYPED_ACCELERATE_AT, TYPED_ACCELERATE_FOR, TYPED_RIM_SPEED, TYPED_FIELDS
};

struct typedFieldInfo {
    unsigned control; /* the entry field's id in DLG_SETVALUES */
    const char *name; /* as the messages name it */
    const char *what; /* what to type, with the range, as the messages say it */
    double low, high; /* the range, both ends included */
};
extern const typedFieldInfo typedFields[TYPED_FIELDS];

/* Reads `text` as a value of `field`: true with the value in *value, or
 * false with the message for the user in *message. */
bool readTypedValue(int field, const char *text, double *value, std::string *message);
/* A value as a field shows it: at most four decimals, no trailing zeros,
 * a plain "-" and never "-0". */
std::string showTypedValue(double value);

/* What one Set Values dialog does with its buttons (program.h's
 * OpenControlDialog notes the instance); SetValuesFollowView (program.h),
 * part of the follow pass, brings the fields the user has not edited up to
 * date. */
ui::DialogEvents SetValuesEvents();

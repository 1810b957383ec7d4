// record: File > Record Video..., a clip of the scene as the animation runs.
//
// RecordVideo() asks, in a modal dialog, for the clip's length (in units of
// local time or in pictures), its pictures per second, its size (as the
// window shows it, or one chosen up to 3840 x 2160) and its format (MP4 with
// H.264, or WebM with VP9); then, in the file dialog, for its file (".mp4" or
// ".webm" added from the format when the name has neither).
//
// The clip is drawn off screen from a copy of the settings in `view` taken
// when the file dialog closes: each picture is painted by picturePaint into
// an off-screen framebuffer, read back top row first and handed to the
// VideoWriter of media.h; after each picture the local time moves on by one
// unit, as one tick of the animation does, and the scene's time loop winds
// it back as it does in the window. One unit of local time is one picture,
// so a length in units and a length in pictures count the same pictures.
// An MP4 clip needs an even width and height: an odd one is rounded down.
//
// The work goes in chunks of about 60 ms of pictures, one chunk per tick
// of a timer of the modeless progress dialog's own ("n of N pictures", Cancel).
// A tick comes only once the window system has handled its own events, so
// between two chunks the window and the dialog are painted and the user's
// input is read: the window, its menus and dialogs stay usable meanwhile,
// and Cancel or Escape end the recording at once. Several recordings may
// run at once, each with its own dialog. Each chunk draws through a canvas
// of its own (offscreen.h), which gives the window its framebuffer and size
// back before the chunk returns.
//
// Cancel (or Escape, or closing the progress dialog, or the end of the
// program, or a SIGINT, SIGTERM or SIGHUP) cancels the writer: no file is
// left, not even the temporary one. After a recording the memory its
// encoders freed is given back to the system. A failure (the file cannot be
// created, the disk is full, the encoder is missing, the picture cannot be
// drawn at that size) shows a message box that names the file and the
// reason, and leaves no file either.
//
// State (app.choices, app.windows.recordings): the size, length, rate and
// format chosen last (for the next dialog), the file recorded last, and the
// recordings in progress.
#pragma once

#include "ui.h"

void RecordVideo();

// The pictures drawn so far by the recording of progress dialog `dlg`, and
// the number it will draw; false when `dlg` runs no recording (or is gone:
// only its address is looked at).
bool RecordVideoProgress(const ui::Dialog *dlg, int *done, int *total);

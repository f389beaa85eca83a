// The software renderer's row in the renderer table. Windows build only.
#pragma once

struct KRendererMakers;

/** The constructors of the software window, picture and draw batch; null while the renderer is
    not part of the program (its kind then gets the OpenGL objects). */
const KRendererMakers* softwareMakers();

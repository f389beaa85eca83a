// The Direct3D 7 renderer's row in the renderer table. Windows build only.
#pragma once

struct KRendererMakers;

/** The constructors of the Direct3D 7 window, picture and draw batch; null while the renderer is
    not part of the program (its kind then gets the OpenGL objects). */
const KRendererMakers* direct3D7Makers();

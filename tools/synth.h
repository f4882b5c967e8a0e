// Small pieces shared by the sound generators.
#pragma once

// Removes most of the aliasing of a hard waveform edge (t: phase since the
// edge, in periods; dt: phase step per sample).
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

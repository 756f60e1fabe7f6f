// Point rotation of the GEM metafile module, which the painting tools use
// as well.
#pragma once

// Rotates the point (x, y) by the angle whose sine and cosine are given:
// xx = x cos - y sin, yy = x sin + y cos.
void Drehen_xy_nach_xxyy(double x, double y, double sinus, double cosinus, double& xx, double& yy);

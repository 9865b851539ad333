// How a camera's zoom stands for its view angle, and the unit of a light's
// cone angles: what the import derives on reading and a scene writer undoes.
#pragma once

// Light records hold degrees; the host takes radians.
inline constexpr float kDegreesToRadians = 0.017453292f;

// The view angle in radians of a zoom, from the six-entry table: linear
// between its entries, its ends held beyond them (a NaN takes the widest).
float ZoomToViewAngle(float zoom);

// A zoom whose view angle is exactly angle where one exists; otherwise the
// nearest the table gives. Angles beyond the table's ends give its end zooms.
float ViewAngleToZoom(float angle);

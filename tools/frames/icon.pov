// The program's icons: the engine scene at rest (frame 0), square, on a transparent background.
// Declare View=0 for the whole mechanism (large icons) or View=1 for the side view of the last
// cylinder and the gear train, which stays legible at 16 to 32 pixels.
#version 3.7;
#ifndef (View) #declare View = 0; #end
#declare Frame = 0;
#declare CamRight = 1;
#declare BackgroundTransmit = 1;
#if (View = 1)
  #declare CamLoc = <14, 1.6, 1.0>;
  #declare CamAt = <4, 1.3, 1.2>;
  #declare CamAngle = 24;
#else
  #declare CamAngle = 32;
#end
#include "engine.pov"

// Running four-cylinder engine mechanism, one picture per frame.
// Declare Frame (0..23) on the command line: Declare=Frame=7.
// The crankshaft lies along x, the cylinders stand along +y above it, +z points away from the camera.
// A rotation about x by angle a carries +y towards +z, so a direction in the y-z plane is <0, cos a, sin a>.

#version 3.7;

#ifndef (Frame) #declare Frame = 0; #end

global_settings {
  assumed_gamma 1.0
  max_trace_level 12
}

// Mechanism dimensions
// Angles are kept within one turn so that equal positions give bit-identical geometry.
#declare CrankAngle  = mod(30 * Frame, 360);
#declare LargeGearAngle = mod(15 * Frame, 360);  // large gears turn at half the crank's speed
#declare CrankRadius = 0.45;
#declare RodLength   = 1.8;
#declare BoreRadius  = 0.75;
#declare CylinderPitch = 2.0;
#declare CylinderX = array[4] { -3, -1, 1, 3 };
// Flat-plane crank: throws 1 and 4 point one way, 2 and 3 the opposite way.
#declare ThrowPhase = array[4] { 0, 180, 180, 0 };

#macro Dir(A) <0, cos(radians(A)), sin(radians(A))> #end

// Height of the gudgeon pin above the crank axis for crank angle A (slider-crank).
#macro PinHeight(A)
  (CrankRadius * cos(radians(A)) + sqrt(RodLength * RodLength - pow(CrankRadius * sin(radians(A)), 2)))
#end

// ---------------------------------------------------------------- materials
#declare SteelFinish = finish {
  ambient 0 emission 0 diffuse 0.45 brilliance 2.5
  specular 0.9 roughness 0.004 metallic
  reflection { 0.28, 0.6 metallic }
}
#declare Steel      = texture { pigment { rgb <0.62, 0.64, 0.68> } finish { SteelFinish } }
#declare DarkSteel  = texture { pigment { rgb <0.38, 0.40, 0.44> } finish { SteelFinish } }
#declare BrightSteel = texture { pigment { rgb <0.85, 0.86, 0.88> } finish { SteelFinish } }
#declare Aluminium  = texture {
  pigment { rgb <0.78, 0.78, 0.76> }
  finish { ambient 0 diffuse 0.6 brilliance 1.5 specular 0.5 roughness 0.02 metallic reflection { 0.08, 0.2 metallic } }
}
#declare Brass = texture {
  pigment { rgb <0.80, 0.60, 0.25> }
  finish { ambient 0 diffuse 0.6 brilliance 2 specular 0.9 roughness 0.006 metallic reflection { 0.22, 0.5 metallic } }
}
#declare MarkRed = texture {
  pigment { rgb <0.85, 0.08, 0.05> }
  finish { ambient 0 diffuse 0.8 specular 0.4 roughness 0.02 }
}
#declare GlassTexture = texture {
  pigment { rgbf <0.93, 0.98, 1.0, 0.93> }
  finish { ambient 0 diffuse 0.05 specular 0.9 roughness 0.002 reflection { 0.05, 0.4 fresnel } conserve_energy }
}
#declare GlassInterior = interior { ior 1.12 }

// ---------------------------------------------------------------- glass cylinders
#declare CylinderBottom = 0.85;
#declare CylinderTop    = 2.80;
#declare WallThickness  = 0.04;
#macro GlassCylinder(X)
  union {
    difference {
      cylinder { <X, CylinderBottom, 0>, <X, CylinderTop, 0>, BoreRadius + WallThickness }
      cylinder { <X, CylinderBottom - 0.01, 0>, <X, CylinderTop + 0.01, 0>, BoreRadius }
      texture { GlassTexture } interior { GlassInterior }
    }
    // Steel bands holding the glass at both ends
    #for (Y, 0, 1)
      #local Band = CylinderBottom + Y * (CylinderTop - CylinderBottom - 0.06);
      difference {
        cylinder { <X, Band, 0>, <X, Band + 0.06, 0>, BoreRadius + WallThickness + 0.03 }
        cylinder { <X, Band - 0.01, 0>, <X, Band + 0.07, 0>, BoreRadius + 0.005 }
        texture { Steel }
      }
    #end
  }
#end

// ---------------------------------------------------------------- piston, pin and rod
#declare PistonRadius = BoreRadius - 0.015;
#declare CrownAbovePin = 0.33;
#declare SkirtBelowPin = 0.42;
#declare GudgeonRadius = 0.09;
#ifndef (WindowTurn) #declare WindowTurn = -40; #end
#macro Piston(X, H)
  union {
    difference {
      cylinder { <X, H - SkirtBelowPin, 0>, <X, H + CrownAbovePin, 0>, PistonRadius }
      // Hollow skirt, open underneath
      cylinder { <X, H - SkirtBelowPin - 0.01, 0>, <X, H + CrownAbovePin - 0.12, 0>, PistonRadius - 0.06 }
      // Window in the skirt facing the camera, so the gudgeon pin and small end show
      box { <-0.4, H - SkirtBelowPin - 0.02, -1>, <0.4, H + 0.16, 0> rotate y * WindowTurn translate x * X }
      // Ring grooves
      #for (G, 0, 2)
        difference {
          cylinder { <X, H + CrownAbovePin - 0.07 - 0.07 * G, 0>, <X, H + CrownAbovePin - 0.045 - 0.07 * G, 0>, PistonRadius + 0.01 }
          cylinder { <X, H + CrownAbovePin - 0.08 - 0.07 * G, 0>, <X, H + CrownAbovePin - 0.035 - 0.07 * G, 0>, PistonRadius - 0.025 }
        }
      #end
      texture { Aluminium }
    }
    // Gudgeon pin across the piston, flush with its sides
    cylinder { <X - PistonRadius - 0.002, H, 0>, <X + PistonRadius + 0.002, H, 0>, GudgeonRadius texture { BrightSteel } }
  }
#end

#declare PinRadius = 0.17;
#macro Rod(X, P, H)
  #local Top = <X, H, 0>;
  union {
    // Big end around the crank pin, small end around the gudgeon pin
    difference {
      cylinder { P - <0.11, 0, 0>, P + <0.11, 0, 0>, PinRadius + 0.09 }
      cylinder { P - <0.2, 0, 0>, P + <0.2, 0, 0>, PinRadius + 0.002 }
    }
    difference {
      cylinder { Top - <0.1, 0, 0>, Top + <0.1, 0, 0>, GudgeonRadius + 0.07 }
      cylinder { Top - <0.2, 0, 0>, Top + <0.2, 0, 0>, GudgeonRadius + 0.002 }
    }
    // Cap bolts either side of the big end
    #local Along = vnormalize(Top - P);
    #local Across = vcross(x, Along);
    #for (Side, -1, 1, 2)
      cylinder { P + Across * Side * (PinRadius + 0.05) - Along * 0.12, P + Across * Side * (PinRadius + 0.05) + Along * 0.1, 0.045 }
      cylinder { P + Across * Side * (PinRadius + 0.05) - Along * 0.12, P + Across * Side * (PinRadius + 0.05) - Along * 0.16, 0.065 }
    #end
    // Shank, tapering from the big end to the small end
    cone { P + (Top - P) * 0.1, 0.1, Top - (Top - P) * 0.06, 0.065 }
    texture { DarkSteel }
  }
#end

// ---------------------------------------------------------------- crankshaft
#declare JournalRadius = 0.22;
#declare WebHalfGap = 0.14;
#declare WebThickness = 0.12;
// One crank web in its own frame (throw pointing along +y), centred on x = 0.
#declare CrankWeb = union {
  cylinder { <-WebThickness / 2, 0, 0>, <WebThickness / 2, 0, 0>, 0.34 }
  cylinder { <-WebThickness / 2, CrankRadius, 0>, <WebThickness / 2, CrankRadius, 0>, 0.25 }
  box { <-WebThickness / 2, 0, -0.25>, <WebThickness / 2, CrankRadius, 0.25> }
  // Counterweight opposite the pin
  intersection {
    cylinder { <-WebThickness / 2, 0, 0>, <WebThickness / 2, 0, 0>, 0.62 }
    plane { y, -0.12 }
  }
}
#macro Throw(X)
  union {
    object { CrankWeb translate x * (X - WebHalfGap - WebThickness / 2) }
    object { CrankWeb translate x * (X + WebHalfGap + WebThickness / 2) }
    cylinder { <X - WebHalfGap - 0.01, CrankRadius, 0>, <X + WebHalfGap + 0.01, CrankRadius, 0>, PinRadius texture { BrightSteel } }
  }
#end

#declare CrankEndX = CylinderX[3] + 1.55;
#declare Crankshaft = union {
  #for (I, 0, 3)
    object { Throw(CylinderX[I]) rotate x * ThrowPhase[I] }
  #end
  // Main journals between and beyond the throws; they stop at the webs to leave room for the big ends
  cylinder { <CylinderX[0] - 1.2, 0, 0>, <CylinderX[0] - 0.15, 0, 0>, JournalRadius texture { BrightSteel } }
  #for (I, 0, 2)
    cylinder { <CylinderX[I] + 0.15, 0, 0>, <CylinderX[I + 1] - 0.15, 0, 0>, JournalRadius texture { BrightSteel } }
  #end
  cylinder { <CylinderX[3] + 0.15, 0, 0>, <CrankEndX, 0, 0>, JournalRadius texture { BrightSteel } }
  texture { Steel }
}

// ---------------------------------------------------------------- gear train
#declare Module = 0.1;
#declare SmallTeeth = 12;
#declare LargeTeeth = 2 * SmallTeeth;
#declare SmallPitch = Module * SmallTeeth / 2;
#declare LargePitch = Module * LargeTeeth / 2;
#declare GearX = CylinderX[3] + 1.25;
#declare GearWidth = 0.22;
// Straight-flanked teeth with a 20 degree flank angle and a little backlash.
#declare ToothHalfAtPitch = 0.46 * pi * Module / 2;
#declare FlankSlope = tan(radians(20));
#macro ToothHalfWidth(R, Pitch) (ToothHalfAtPitch - (R - Pitch) * FlankSlope) #end

// One tooth pointing along +y, extruded along x and centred on x = 0.
#macro Tooth(Pitch)
  #local Root = Pitch - 1.25 * Module - 0.05;
  #local Tip = Pitch + Module;
  prism {
    linear_sweep linear_spline -GearWidth / 2, GearWidth / 2, 5,
    <-ToothHalfWidth(Root, Pitch), Root>, <ToothHalfWidth(Root, Pitch), Root>,
    <ToothHalfWidth(Tip, Pitch), Tip>, <-ToothHalfWidth(Tip, Pitch), Tip>,
    <-ToothHalfWidth(Root, Pitch), Root>
    // prism: x stays tangential -> world z, sweep y -> world x, profile z -> world y
    matrix < 0, 0, 1,  1, 0, 0,  0, 1, 0,  0, 0, 0 >
  }
#end

#macro ToothRing(Teeth, Pitch)
  union {
    #for (K, 0, Teeth - 1)
      object { Tooth(Pitch) rotate x * (360 * K / Teeth) }
    #end
  }
#end

#declare SmallGear = union {
  object { ToothRing(SmallTeeth, SmallPitch) }
  difference {
    cylinder { <-GearWidth / 2, 0, 0>, <GearWidth / 2, 0, 0>, SmallPitch - 1.25 * Module }
    // Keyway notch, so the small gear's own turn shows
    box { <-1, SmallPitch - 1.25 * Module - 0.12, -0.06>, <1, 1, 0.06> }
  }
  cylinder { <-GearWidth / 2 - 0.06, 0, 0>, <GearWidth / 2 + 0.06, 0, 0>, 0.3 }
  texture { Brass }
}

// Five spokes and one red mark: a half turn of a large gear changes its look.
#declare LargeGear = union {
  object { ToothRing(LargeTeeth, LargePitch) }
  #local RimInner = LargePitch - 1.25 * Module - 0.22;
  difference {
    cylinder { <-GearWidth / 2, 0, 0>, <GearWidth / 2, 0, 0>, LargePitch - 1.25 * Module }
    cylinder { <-1, 0, 0>, <1, 0, 0>, RimInner }
  }
  cylinder { <-GearWidth / 2 - 0.04, 0, 0>, <GearWidth / 2 + 0.04, 0, 0>, 0.3 }
  #for (S, 0, 4)
    cylinder { <-GearWidth / 2 - 0.08, 0, 0>, <GearWidth / 2 + 0.08, 0, 0>, 0.035 translate y * 0.22 rotate x * (72 * S + 36) }
    box { <-GearWidth / 2 + 0.04, 0.2, -0.09>, <GearWidth / 2 - 0.04, RimInner + 0.02, 0.09> rotate x * (72 * S) }
  #end
  texture { Brass }
}
#declare LargeMark = cylinder { <-GearWidth / 2 - 0.006, 0, 0>, <GearWidth / 2 + 0.006, 0, 0>, 0.11
  translate y * (LargePitch - 1.25 * Module - 0.11) texture { MarkRed } }
#declare Shaft = cylinder { <-0.3, 0, 0>, <0.3, 0, 0>, 0.14 texture { BrightSteel } }

// Centres: the first large gear sits up and back from the crankshaft, the second above it.
// The second centre line is 187.5 degrees (mod one large tooth) from the first, so that
// where the small gear has a tooth gap, the first large gear has a tooth, and vice versa.
#declare Mesh1Angle = 75;
#declare Mesh2Angle = 22.5;
#declare Gear1Centre = Dir(Mesh1Angle) * (SmallPitch + LargePitch);
#declare Gear2Centre = Gear1Centre + Dir(Mesh2Angle) * (2 * LargePitch);
// Phases at frame 0: the small gear shows a gap towards gear 1; gear 1 shows a tooth
// towards the small gear; gear 2 shows a tooth towards gear 1, where gear 1 has a gap.
#declare SmallPhase = Mesh1Angle + 180 / SmallTeeth;
#declare Gear1Phase = Mesh1Angle + 180;
#declare Gear2Phase = Mesh2Angle + 180;

#declare GearTrain = union {
  object { SmallGear rotate x * (SmallPhase + CrankAngle) translate x * GearX }
  union {
    object { LargeGear }
    object { LargeMark rotate x * 36 }
    object { Shaft }
    rotate x * (Gear1Phase - LargeGearAngle) translate Gear1Centre + x * GearX
  }
  union {
    object { LargeGear }
    object { LargeMark rotate x * 36 }
    object { Shaft }
    rotate x * (Gear2Phase + LargeGearAngle) translate Gear2Centre + x * GearX
  }
}

// ---------------------------------------------------------------- scene
object { Crankshaft rotate x * CrankAngle }
#for (I, 0, 3)
  #local A = CrankAngle + ThrowPhase[I];
  #local H = PinHeight(A);
  #local P = <CylinderX[I], 0, 0> + Dir(A) * CrankRadius;
  object { Rod(CylinderX[I], P, H) }
  object { Piston(CylinderX[I], H) }
  object { GlassCylinder(CylinderX[I]) }
#end
object { GearTrain }

// The icons see through the background (BackgroundTransmit=1, with alpha output on).
#ifndef (BackgroundTransmit) #declare BackgroundTransmit = 0; #end
#if (BackgroundTransmit > 0)
  background { rgbt <0.05, 0.42, 0.45, BackgroundTransmit> }
#else
  background { rgb <0.05, 0.42, 0.45> }
#end

#ifndef (CamLoc) #declare CamLoc = <12, 10, -9>; #end
#ifndef (CamAt) #declare CamAt = <1.2, 0.5, 1.5>; #end
#ifndef (CamAngle) #declare CamAngle = 33; #end
#ifndef (CamRight) #declare CamRight = 512 / 384; #end  // width over height of the picture
camera {
  perspective
  location CamLoc
  look_at CamAt
  right x * CamRight
  up y
  angle CamAngle
}

light_source {
  <-6, 14, -10>
  color rgb 1.0
  area_light x * 2.4, z * 2.4, 3, 3
  adaptive 1
  circular orient
}
light_source { <12, 6, -8> color rgb 0.35 shadowless }
light_source { <-4, 3, 10> color rgb 0.25 shadowless }

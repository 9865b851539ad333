Caligari V00.01ALH             
Grou V0.01 Id 1 Parent 0 Size 00000216
Name Arm
center 2 0 0
x axis 1 0 0
y axis 0 1 0
z axis 0 0 1
Transform
1.000000 0.000000 0.000000 2.000000
0.000000 1.000000 0.000000 0.000000
0.000000 0.000000 1.000000 0.000000
0.000000 0.000000 0.000000 1.000000
PolH V0.04 Id 2 Parent 1 Size 00000438
Name Hand
center 2 5 1
x axis 0.5 0.866025 0
y axis -1.732051 1 0
z axis 0 0 1
Transform
0.500000 -1.732051 0.000000 2.000000
0.866025 1.000000 0.000000 5.000000
0.000000 0.000000 1.000000 1.000000
0.000000 0.000000 0.000000 1.000000
World Vertices 4
0.000000 0.000000 0.000000
1.000000 0.000000 0.000000
1.000000 1.000000 0.000000
0.000000 1.000000 0.000000
Texture Vertices 0
Faces 1
Face verts 4 flags 0 mat 0
<0,0> <1,0> <2,0> <3,0>
Mat1 V0.05 Id 3 Parent 2 Size 00000093
mat# 0
shader: phong  facet: auto32
rgb 0.9,0.6,0.3
alpha 1  ka 0.2  ks 0.4  exp 0.5  ior 1
Chan V0.12 Id 4 Parent 2 Size 00000186
Name Global
type Move
flags 1 frames 3
time 0 acc 0 t 0.5 c 0 b 0 position 0  0 0
time 24 acc 0 t 0 c 0.25 b -0.5 position 1.5  0.25 0
time 60 acc 0 t -0.3 c 0 b 0.125 position 0  2 -1
Chan V0.12 Id 5 Parent 2 Size 00000124
Name Global
type Scale
flags 1 frames 2
time 0 acc 0 t 0 c 0 b 0 size 1  1 1
time 45 acc 0 t 0.2 c 0.1 b 0 size 1.2  0.8 1
Chan V0.12 Id 6 Parent 2 Size 00000173
Name Global
type Rotate
flags 1 frames 3
time 0 acc 0 orientation 1  0 0 0
time 30 acc 0 orientation 0.92388  0 0.382683 0
time 61 acc 0 orientation 0.707107  0.707107 0 0
Chan V0.12 Id 7 Parent 2 Size 00000094
Name Global
type Vertex
vertex 2
flags 1 frames 1
time 0 acc 0 t 0 c 0 b 0 position 0.1  0 0
END  V1.00 Id 0 Parent 0 Size        0

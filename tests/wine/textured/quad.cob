Caligari V00.01ALH             
PolH V0.04 Id 1 Parent 0 Size 00000237
Name Q
center 0 0 0
x axis 1 0 0
y axis 0 1 0
z axis 0 0 1
Transform
1 0 0 0
0 1 0 0
0 0 1 0
0 0 0 1
World Vertices 4
0 0 0
1 0 0
1 1 0
0 1 0
Texture Vertices 4
0 0
1 0
1 1
0 1
Faces 1
Face verts 4 flags 0 mat 0
<0,0> <1,1> <2,2> <3,3>
Mat1 V0.05 Id 2 Parent 1 Size 00000142
mat# 0
shader: phong  facet: auto30
rgb 1,1,1
alpha 1  ka 0.1  ks 0.5  exp 0  ior 1
texture: maps\boisé.png
offset 0,0  repeats 1,1  flags 2
END  V1.00 Id 0 Parent 0 Size 00000001

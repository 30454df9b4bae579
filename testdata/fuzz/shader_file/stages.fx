float4x4 mvp;
// Vertex Shader //
////////////////////
float4 main(float4 p : POSITION) : POSITION { return mul(p, mvp); }
// Fragment Shader //
//////////////////////
float4 main() : COLOR { return 1; }

# Independent check of two rows of B.eq: the layer kernels of the integer test matrix
# (re = 4 (j + 1) (100 - i), im = (j + 1) (i + 1) - 2500 on q_j = 1 + j^2, z_i = (i + 1)^2 / 100)
# worked from the definitions (interpolation in q towards the side of q, depths in truncated
# decimetres, boundary nodes interpolated and truncated, trapezoids rounded), with the dead-time
# factor exp(-40 ms / T2*) of the default timing at 2000 Hz. Prints q, Re E1, Im E1, |E1|, phase.
import math
def trunc(x): return int(x)  # toward zero
q_grid=[1+j*j for j in range(100)]            # 0-based
z_grid=[(i+1)**2/100 for i in range(100)]
def Kre(i,j): return 4*(j+1)*(100-i)
def Kim(i,j): return (j+1)*(i+1)-2500
def interp_q(K,i,q):
    # 1-based j in 2..99 -> 0-based 1..98, nearest, first on ties
    best=None
    for j in range(1,99):
        d=abs(q-q_grid[j])
        if best is None or d<best[0]: best=(d,j)
    j=best[1]
    if q==q_grid[j]: v=K(i,j)
    elif q>q_grid[j]: v=K(i,j)+(K(i,j+1)-K(i,j))*(q-q_grid[j])/(q_grid[j+1]-q_grid[j])
    else: v=K(i,j-1)+(K(i,j)-K(i,j-1))*(q-q_grid[j-1])/(q_grid[j]-q_grid[j-1])
    return trunc(v)
def layerG(K,q,top,bot):
    a=trunc(10*top); b=trunc(10*bot)
    t=[None]+[trunc(10*z_grid[i-1]) for i in range(1,101)]   # 1-based
    prof=[None]+[interp_q(K,i-1,q) for i in range(1,101)]
    f=next((i for i in range(2,101) if t[i]>=a),None); f=f-1 if f else 1
    e=next((i for i in range(2,101) if t[i]>=b),None); e=e-1 if e else 99
    nodes=[(t[i],prof[i]) for i in range(f,e+2)]
    ka=trunc(prof[f]+(prof[f+1]-prof[f])*(a-t[f])/(t[f+1]-t[f]))
    kb=trunc(prof[e]+(prof[e+1]-prof[e])*(b-t[e])/(t[e+1]-t[e]))
    nodes[0]=(a,ka); nodes[-1]=(b,kb)
    s=sum((nodes[k][1]+nodes[k+1][1])*(nodes[k+1][0]-nodes[k][0]) for k in range(len(nodes)-1))
    return trunc(0.005*s+0.5)
layers=[(5,12,0.15,0.15),(25,45,0.3,0.3)]
for q in [5000.0, math.exp(math.log(60))]:
    re=im=0
    for top,bot,w,t2 in layers:
        H=math.exp(-40/(1000*t2))
        re+=H*layerG(Kre,q,top,bot)*w; im+=H*layerG(Kim,q,top,bot)*w
    print(q, re, im, math.hypot(re,im), math.degrees(math.atan2(im,re)))

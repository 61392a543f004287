; 65,536 passes of a short loop; every 256th pass writes "."; then CR LF.
org 100h
  xor cx, cx            ; LOOP counts CX down from 0: 65,536 passes
  xor si, si
pass:
  inc si
  test si, 00FFh
  jnz quiet
  mov dl, '.'
  mov ah, 02h
  int 21h
quiet:
  loop pass
  mov dl, 0Dh
  mov ah, 02h
  int 21h
  mov dl, 0Ah
  int 21h
  mov ax, 4C00h
  int 21h

; Reads lines with 0Ah (buffer of 6: five characters and the CR) until an
; empty one, writing each as <text>. Its input ends lines in CR alone and
; never overflows the buffer: there DOS versions differ.
org 100h
again:
  mov dx, buffer
  mov ah, 0Ah
  int 21h
  mov cl, [buffer + 1]
  xor ch, ch
  jcxz done
  mov dl, '<'
  mov ah, 02h
  int 21h
  mov si, buffer + 2
show:
  mov dl, [si]
  mov ah, 02h
  int 21h
  inc si
  loop show
  mov dl, '>'
  mov ah, 02h
  int 21h
  jmp again
done:
  mov ax, 4C00h
  int 21h
buffer: db 6, 0
  times 7 db 0
